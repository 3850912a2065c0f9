#include "tools/emblem/create_plan.h"

#include <algorithm>
#include <filesystem>

#include "format/fill_plan.h"
#include "format/write_catalogue.h"

namespace emblem {
namespace {

// What a refusal of every picture names: the one input they came from (an
// iconset's folder), or how many inputs there were.
std::string GivenAs(const Inputs &inputs, const std::string &one, const std::string &several)
{
    if (inputs.sources.empty())
        return several;
    const Source &first = *inputs.sources[0];
    for (const auto &source : inputs.sources)
        if (source->input != first.input)
            return several;
    const std::string input = first.kind == SourceKind::IconsetPng
                                  ? std::filesystem::path(first.path).parent_path().string()
                                  : first.path;
    return ShownName(input) + ": " + one;
}

// No element is larger; a larger picture is only a source to resize from.
const uint32_t LargestElement = 1024;

bool Fits(ULONG profile, const Slot &slot)
{
    return ProfileHolds(profile, slot.width, slot.height, slot.scale);
}

// The slot a picture of this size and scale fills.
Slot SlotOf(const Source &source)
{
    for (const WriteEntry &e : WriteCatalogue)
        if (e.we_Scale == 0 && e.we_Width == source.width && e.we_Height == source.height)
            return {source.width, source.height, 0, source.family};
    return {source.width, source.height, source.scale, source.family};
}

// Whether the profile has an element narrower than width.
bool SmallerSize(ULONG profile, uint32_t width)
{
    return std::any_of(std::begin(WriteCatalogue), std::end(WriteCatalogue),
                       [&](const WriteEntry &e) { return (e.we_Profiles & ProfileBit(profile)) && e.we_Width < width; });
}

std::string SlotText(const Slot &slot)
{
    return SizeText(slot.width, slot.height, slot.scale) + (slot.family == EMBLEMFAM_Dark ? " (dark)" : "");
}

size_t CountOf(const Inputs &inputs, ULONG family)
{
    return size_t(std::count_if(inputs.sources.begin(), inputs.sources.end(), [&](const auto &s) { return s->family == family; }));
}

// One PNG file given for each family given, and nothing else: the whole
// icon is made from it, as every other icon maker does.
bool OnePictureAlone(const Inputs &inputs)
{
    for (ULONG family : {EMBLEMFAM_Plain, EMBLEMFAM_Dark}) {
        const size_t count = CountOf(inputs, family);
        if (count > 1 || (family == EMBLEMFAM_Plain && count == 0))
            return false;
    }
    return std::all_of(inputs.sources.begin(), inputs.sources.end(), [](const auto &s) { return s->kind == SourceKind::PngFile; });
}

}  // namespace

std::string SizeText(uint32_t width, uint32_t height, uint32_t scale)
{
    if (scale == 2)
        return std::to_string(width / 2) + "x" + std::to_string(height / 2) + "@2x";
    return std::to_string(width) + "x" + std::to_string(height);
}

std::string ProfileText(ULONG profile)
{
    return profile == EMBLEMPROFILE_Every ? "the default profile" : std::string("the ") + ProfileNames[profile] + " profile";
}

std::string Plan::Choose(Inputs &inputs)
{
    const bool filling = options_.resize || options_.from || OnePictureAlone(inputs);
    if (options_.upscale && !filling)
        return "--upscale goes with --resize, --from or one PNG file";
    for (const auto &source : inputs.sources) {
        const std::string size = std::to_string(source->width) + "x" + std::to_string(source->height);
        if (source->kind != SourceKind::IcnsPicture && source->width != source->height && !Fits(options_.profile, SlotOf(*source)))
            return source->origin + " is " + size + ": an icns picture is square";
        if (!filling && (source->width > LargestElement || source->height > LargestElement))
            return source->origin + ": " + size + ", above 1024x1024 (--resize makes the sizes of it)";
    }
    std::string wrong = options_.from ? "" : TakeGiven(inputs, filling);
    if (wrong.empty() && filling)
        wrong = Fill(inputs);
    return wrong;
}

// Each picture given in the slot of its size, one picture a slot.
std::string Plan::TakeGiven(Inputs &inputs, bool filling)
{
    const std::string profile = options_.profile == EMBLEMPROFILE_Every ? "" : std::string(ProfileNames[options_.profile]) + " ";
    std::map<size_t, std::vector<const Source *>> unheld;  // by input: the icns pictures no element holds
    for (const auto &source : inputs.sources) {
        const Slot slot = SlotOf(*source);
        if (!Fits(options_.profile, slot)) {
            // With sizes to make, a picture of no slot's size may be made smaller.
            if (filling)
                continue;
            if (source->kind == SourceKind::IcnsPicture) {
                unheld[source->input].push_back(source.get());
                continue;
            }
            const std::string size = SizeText(slot.width, slot.height, slot.scale);
            if (source->kind == SourceKind::IconsetPng) {
                inputs.verboseNotes.push_back(source->origin + ": passed over: no " + profile + "element is " + size);
                continue;
            }
            return source->origin + ": no " + profile + "element is " + size +
                   (SmallerSize(options_.profile, slot.width) ? " (--resize makes smaller ones)" : ", nor any smaller");
        }
        const auto taken = chosen_.find(slot);
        if (taken != chosen_.end())
            return taken->second->origin + " and " + source->origin + " are both " + SlotText(slot) +
                   ": one picture a size";
        chosen_[slot] = source.get();
        made_.push_back(SlotText(slot) + ": " + source->origin);
    }
    for (const auto &[input, pictures] : unheld) {
        std::string types;
        for (const Source *picture : pictures)
            types += (types.empty() ? "" : ", ") + picture->type;
        inputs.notes.push_back(ShownName(pictures[0]->path) + ": " + types + " left out: " + (pictures.size() > 1 ? "sizes " : "a size ") +
                           ProfileText(options_.profile) + " has no element for");
    }
    if (chosen_.empty() && !inputs.sources.empty() && !filling)
        return GivenAs(inputs, "no picture fits an element of " + ProfileText(options_.profile),
                       "no picture given fits an element of " + ProfileText(options_.profile));
    return "";
}

// What the write's fill will make, and of what: said, not done here. The
// sources are every picture given, in order; those of no slot's size are
// listed too, for the fill to make others of.
std::string Plan::Fill(Inputs &inputs)
{
    filling_ = true;
    std::vector<FillSource> sources;
    for (const auto &source : inputs.sources) {
        // The bits a pixel the writer reads: the object's, and 32 of a PNG,
        // which the PNG datatype makes of every one.
        BitMapHeader *header = nullptr;
        if (source->object)
            session_.program().IDataTypes->GetDTAttrs(source->object, PDTA_BitMapHeader, &header, TAG_DONE);
        const ULONG bits = source->object ? (header ? ULONG(header->bmh_Depth) : 0) : 32;
        sources.push_back({source->width, source->height, source->scale, source->family, bits});
        if (!Fits(options_.profile, SlotOf(*source)))
            extra_.push_back(source.get());
    }
    if (options_.from)
        extra_.assign(1, inputs.sources[0].get());
    FillSlot slots[MostFillSlots];
    const ULONG planned = PlanFill(sources.data(), ULONG(sources.size()), options_.profile, options_.upscale, slots);
    size_t made = 0;
    for (ULONG family : {EMBLEMFAM_Plain, EMBLEMFAM_Dark}) {
        std::vector<Slot> tooLarge;
        for (ULONG s = 0; s < planned; s++) {
            const FillSlot &fill = slots[s];
            const Slot slot{fill.fl_Width, fill.fl_Height, fill.fl_Scale, fill.fl_Family};
            if (fill.fl_Family != family)
                continue;
            if (fill.fl_Source < 0) {
                tooLarge.push_back(slot);
                continue;
            }
            const Source &from = *inputs.sources[size_t(fill.fl_Source)];
            const bool same = from.width == fill.fl_Width && from.height == fill.fl_Height;
            made_.push_back(SlotText(slot) + (same ? ": " + from.origin + " as it is" : ": made from " + from.origin));
            made++;
        }
        // A slot fails only above the largest picture: those sizes, said once.
        if (!tooLarge.empty())
            leftOut_.push_back(SlotText(tooLarge[0]) + (tooLarge.size() > 1 ? " and up" : "") +
                               " left out: no picture is that large (--upscale)");
    }
    // --from's one picture fills its own size too.
    if (options_.from && Fits(options_.profile, SlotOf(*inputs.sources[0]))) {
        made_.push_back(SlotText(SlotOf(*inputs.sources[0])) + ": " + inputs.sources[0]->origin + " as it is");
        made++;
    }
    if (chosen_.empty() && made == 0)
        return GivenAs(inputs, "smaller than every size (--upscale makes them)",
                       "no picture is as large as any size (--upscale makes them)");
    return "";
}

std::vector<EmblemPicture> Plan::List(ULONG family) const
{
    std::vector<EmblemPicture> list;
    auto add = [&](const Source &source, ULONG scale) {
        list.push_back({source.object, scale, source.png.empty() ? nullptr : source.png.data(), ULONG(source.png.size())});
    };
    for (const auto &[slot, source] : chosen_)
        if (slot.family == family)
            add(*source, slot.scale ? slot.scale : source->scale);
    for (const Source *source : extra_)
        if (source->family == family)
            add(*source, source->scale);
    list.push_back({});
    return list;
}

}  // namespace emblem
