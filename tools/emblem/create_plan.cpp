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

// Every slot of the profile a picture of these pixels fills as it is:
// an iconset holds the same 32 x 32 pixels as icon_32x32 and icon_16x16@2x.
std::vector<Slot> SlotsOfPixels(ULONG profile, const Source &source)
{
    std::vector<Slot> slots;
    for (const WriteEntry &e : WriteCatalogue) {
        const Slot slot{e.we_Width, e.we_Height, e.we_Scale, source.family};
        if (e.we_Width == source.width && e.we_Height == source.height && Fits(profile, slot) &&
            std::find(slots.begin(), slots.end(), slot) == slots.end())
            slots.push_back(slot);
    }
    return slots;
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
    for (const auto &source : inputs.sources)
        given_.push_back(source.get());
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

// Each picture given in the slot of its size and scale, one picture a
// slot; then each PNG in the other slots of its pixels no picture was given
// for, as it is.
std::string Plan::TakeGiven(Inputs &inputs, bool filling)
{
    const std::string profile = options_.profile == EMBLEMPROFILE_Every ? "" : std::string(ProfileNames[options_.profile]) + " ";
    std::map<size_t, std::vector<const Source *>> unheld;  // by input: the icns pictures no element holds
    std::vector<const Source *> spread;  // PNGs whose own slot the profile lacks, placed by their pixels alone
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
            if (!SlotsOfPixels(options_.profile, *source).empty()) {
                spread.push_back(source.get());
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
        if (taken != chosen_.end()) {
            // icon_512x512@2x.png and icon_1024x1024.png name one element:
            // of the same pixels, either is the picture.
            const Source &first = *taken->second;
            if (slot.scale == 0 && !first.png.empty() && !source->png.empty() && SamePngPixels(session_, first, *source)) {
                inputs.verboseNotes.push_back(source->origin + ": passed over: the pixels of " + first.origin);
                continue;
            }
            return first.origin + " and " + source->origin + " are both " + SlotText(slot) + ": one picture a size";
        }
        chosen_[slot] = source.get();
        made_.push_back(SlotText(slot) + ": " + source->origin);
    }
    for (const Source *source : spread) {
        const std::vector<Slot> slots = SlotsOfPixels(options_.profile, *source);
        const auto free = std::find_if(slots.begin(), slots.end(), [&](const Slot &slot) { return !chosen_.count(slot); });
        if (free == slots.end())
            return chosen_.at(slots[0])->origin + " and " + source->origin + " are both " + SlotText(slots[0]) +
                   ": one picture a size";
        for (const Slot &slot : slots)
            if (chosen_.emplace(slot, source).second)
                made_.push_back(SlotText(slot) + ": " + source->origin);
    }
    if (!filling)
        for (const auto &source : inputs.sources) {
            if (source->kind == SourceKind::IcnsPicture || !Fits(options_.profile, SlotOf(*source)))
                continue;
            for (const Slot &slot : SlotsOfPixels(options_.profile, *source))
                if (chosen_.emplace(slot, source.get()).second)
                    made_.push_back(SlotText(slot) + ": " + source->origin + ", its pixels");
        }
    for (const auto &[input, pictures] : unheld) {
        std::string types;
        for (const Source *picture : pictures)
            types += (types.empty() ? "" : ", ") + picture->type;
        inputs.notes.push_back(ShownName(pictures[0]->path) + ": " + types + " left out: not " +
                               (pictures.size() > 1 ? "sizes of " : "a size of ") + ProfileText(options_.profile));
    }
    if (chosen_.empty() && !inputs.sources.empty() && !filling)
        return GivenAs(inputs, "no picture fits an element of " + ProfileText(options_.profile),
                       "no picture given fits an element of " + ProfileText(options_.profile));
    if (!filling && std::all_of(inputs.sources.begin(), inputs.sources.end(), [](const auto &s) { return s->kind == SourceKind::PngFile; }))
        SayWhatIsHeld();
    return "";
}

// Of PNG files alone, the sizes written when they are not all the
// profile's, said once.
void Plan::SayWhatIsHeld()
{
    FillSlot sizes[MostFillSlots / 2];
    const ULONG count = ProfileSizes(options_.profile, sizes);
    std::vector<Slot> held;
    for (ULONG i = 0; i < count; i++)
        if (const Slot size{sizes[i].fl_Width, sizes[i].fl_Height, sizes[i].fl_Scale, EMBLEMFAM_Plain}; chosen_.count(size))
            held.push_back(size);
    if (held.empty() || held.size() == count)
        return;
    const std::string others = std::to_string(count - held.size());
    if (held.size() <= 2)
        leftOut_.push_back("holds " + SlotText(held[0]) + (held.size() == 2 ? " and " + SlotText(held[1]) : "") +
                           " only: --resize makes the other " + others + " sizes");
    else
        leftOut_.push_back("holds " + std::to_string(held.size()) + " of the " + std::to_string(count) +
                           " sizes: --resize makes the other " + others);
}

// What the write's fill will make, and of what: said, not done here. The
// sources are every picture given, in order; those of no slot's size are
// listed too, for the fill to make others of.
std::string Plan::Fill(Inputs &inputs)
{
    filling_ = true;
    for (const auto &source : inputs.sources)
        if (!Fits(options_.profile, SlotOf(*source)))
            extra_.push_back(source.get());
    if (options_.from)
        extra_.assign(1, inputs.sources[0].get());
    const std::vector<Listed> listed = Listing();
    std::vector<FillSource> sources;
    for (const Listed &entry : listed) {
        // The bits a pixel the writer reads: the object's, and 32 of a PNG,
        // which the PNG datatype makes of every one.
        const Source &source = *entry.source;
        BitMapHeader *header = nullptr;
        if (source.object)
            session_.program().IDataTypes->GetDTAttrs(source.object, PDTA_BitMapHeader, &header, TAG_DONE);
        const ULONG bits = source.object ? (header ? ULONG(header->bmh_Depth) : 0) : 32;
        sources.push_back({source.width, source.height, entry.scale, source.family, bits});
    }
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
            const Source &from = *listed[size_t(fill.fl_Source)].source;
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

std::vector<Plan::Listed> Plan::Listing() const
{
    std::vector<Listed> listed;
    for (ULONG family : {EMBLEMFAM_Plain, EMBLEMFAM_Dark})
        for (const Source *source : given_) {
            if (source->family != family)
                continue;
            for (const auto &[slot, chosen] : chosen_)
                if (chosen == source)
                    listed.push_back({source, slot.scale ? slot.scale : source->scale});
            if (std::find(extra_.begin(), extra_.end(), source) != extra_.end())
                listed.push_back({source, source->scale});
        }
    return listed;
}

std::vector<EmblemPicture> Plan::List(ULONG family) const
{
    std::vector<EmblemPicture> list;
    for (const Listed &entry : Listing())
        if (entry.source->family == family)
            list.push_back({entry.source->object, entry.scale, entry.source->png.empty() ? nullptr : entry.source->png.data(),
                            ULONG(entry.source->png.size())});
    list.push_back({});
    return list;
}

}  // namespace emblem
