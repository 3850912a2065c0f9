#include "tools/emblem/create_plan.h"

#include <algorithm>
#include <set>

#include "codecs/resample.h"
#include "format/write_catalogue.h"
#include "tools/emblem/parallel.h"

namespace emblem {
namespace {

// No element is larger; a larger picture is only a source to resize from.
const uint32_t LargestElement = 1024;

bool Fits(ULONG profile, const Slot &slot)
{
    return std::any_of(std::begin(WriteCatalogue), std::end(WriteCatalogue),
                       [&](const WriteEntry &e) { return EntryHolds(e, profile, slot.width, slot.height, slot.scale); });
}

// The slot a picture of this size and scale fills.
Slot SlotOf(const Source &source)
{
    for (const WriteEntry &e : WriteCatalogue)
        if (e.we_Scale == 0 && e.we_Width == source.width && e.we_Height == source.height)
            return {source.width, source.height, 0, source.family};
    return {source.width, source.height, source.scale, source.family};
}

// The sizes and scales the profile's elements hold, smallest first.
std::vector<Slot> ProfileSlots(ULONG profile)
{
    std::set<Slot> slots;
    for (const WriteEntry &e : WriteCatalogue)
        if (e.we_Profiles & ProfileBit(profile))
            slots.insert({e.we_Width, e.we_Height, e.we_Scale, EMBLEMFAM_Plain});
    return {slots.begin(), slots.end()};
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
            const auto slots = ProfileSlots(options_.profile);
            const bool smaller = std::any_of(slots.begin(), slots.end(), [&](const Slot &s) { return s.width < slot.width; });
            return source->origin + ": no " + profile + "element is " + size +
                   (smaller ? " (--resize makes smaller ones)" : ", nor any smaller");
        }
        const auto taken = chosen_.find(slot);
        if (taken != chosen_.end())
            return taken->second->origin + " and " + source->origin + " are both " + SlotText(slot) +
                   ": give one picture for each size";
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
        return "no picture given fits an element of " + ProfileText(options_.profile);
    return "";
}

// Every slot left made from the nearest larger picture, each size once and
// on a core of its own; one picture of a size serves both scales (ic09 and
// ic14).
std::string Plan::Fill(Inputs &inputs)
{
    struct Making {
        const Source *from;
        uint32_t width, height;
        std::vector<uint8_t> rgba;
    };
    std::vector<Making> making;
    std::vector<std::pair<Slot, size_t>> madeSlots;
    for (ULONG family : {EMBLEMFAM_Plain, EMBLEMFAM_Dark}) {
        std::vector<Slot> tooLarge;
        for (Slot slot : ProfileSlots(options_.profile)) {
            slot.family = family;
            if (slot.width != slot.height || chosen_.count(slot))
                continue;
            const Source *from = Nearest(inputs, slot);
            if (!from) {
                if (CountOf(inputs, family))
                    tooLarge.push_back(slot);
                continue;
            }
            if (from->width == slot.width && from->height == slot.height) {
                chosen_[slot] = from;
                made_.push_back(SlotText(slot) + ": " + from->origin + " as it is");
                continue;
            }
            const auto same = std::find_if(making.begin(), making.end(), [&](const Making &m) {
                return m.from == from && m.width == slot.width && m.height == slot.height;
            });
            madeSlots.emplace_back(slot, size_t(same - making.begin()));
            if (same == making.end())
                making.push_back({from, slot.width, slot.height, {}});
            made_.push_back(SlotText(slot) + ": made from " + from->origin);
        }
        // Nearest fails only above the largest picture: those sizes, said once.
        if (!tooLarge.empty())
            leftOut_.push_back(SlotText(tooLarge[0]) + (tooLarge.size() > 1 ? " and up" : "") +
                               " left out: no picture is that large (--upscale)");
    }
    std::map<const Source *, std::vector<uint8_t>> pixels;
    for (const Making &m : making)
        if (!pixels.count(m.from) && (pixels[m.from] = m.from->Rgba()).empty())
            return m.from->origin + ": its pixels could not be read back";
    InParallel(making.size(), ThreadsFor(0, making.size()), [&](size_t i) {
        Making &m = making[i];
        m.rgba.resize(size_t(m.width) * m.height * 4);
        std::vector<double> scratch(ResizeScratchBytes(m.from->width, m.from->height, m.width, m.height) / sizeof(double) + 1);
        ResizePixels(pixels.at(m.from).data(), m.from->width, m.from->height, m.rgba.data(), m.width, m.height, 3, scratch.data());
    });
    std::vector<const Source *> made(making.size());
    for (size_t i = 0; i < making.size(); i++) {
        std::unique_ptr<Source> picture = NewPicture(session_.program(), making[i].rgba, making[i].width, making[i].height);
        if (!picture)
            return "not enough memory for the " + std::to_string(making[i].width) + "x" + std::to_string(making[i].height) +
                   " picture";
        picture->origin = making[i].from->origin + " resized";
        picture->kind = SourceKind::Made;
        picture->family = making[i].from->family;
        made[i] = picture.get();
        resized_.push_back(std::move(picture));
    }
    for (const auto &[slot, index] : madeSlots)
        chosen_[slot] = made[index];
    if (chosen_.empty())
        return "no picture is as large as any size (--upscale makes them)";
    return "";
}

// The smallest square picture of the family at least the slot's size;
// with --upscale, else the largest.
const Source *Plan::Nearest(const Inputs &inputs, const Slot &slot) const
{
    const Source *best = nullptr, *largest = nullptr;
    for (const auto &source : inputs.sources) {
        if (source->family != slot.family || source->width != source->height)
            continue;
        if (!largest || source->width > largest->width || (source->width == largest->width && source->depth > largest->depth))
            largest = source.get();
        if (source->width >= slot.width &&
            (!best || source->width < best->width || (source->width == best->width && source->depth > best->depth)))
            best = source.get();
    }
    return best ? best : options_.upscale ? largest : nullptr;
}

std::vector<EmblemPicture> Plan::List(ULONG family) const
{
    std::vector<EmblemPicture> list;
    for (const auto &[slot, source] : chosen_)
        if (slot.family == family)
            list.push_back({source->object, slot.scale ? slot.scale : source->scale,
                            source->png.empty() ? nullptr : source->png.data(), ULONG(source->png.size())});
    list.push_back({});
    return list;
}

}  // namespace emblem
