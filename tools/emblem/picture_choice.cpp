#include "tools/emblem/picture_choice.h"

#include <algorithm>
#include <map>

#include "format/catalogue.h"

namespace emblem {
namespace {

const CatalogueEntry *EntryOf(const std::string &type)
{
    if (type.size() != 4)
        return nullptr;
    const ULONG code = (ULONG(UBYTE(type[0])) << 24) | (ULONG(UBYTE(type[1])) << 16) | (ULONG(UBYTE(type[2])) << 8) | UBYTE(type[3]);
    for (const CatalogueEntry &entry : ElementCatalogue)
        if (entry.ce_Type == code)
            return &entry;
    return nullptr;
}

// Most bits, then the first: whether a is the better of two of one size.
bool Better(const PictureKind &a, const PictureKind &b)
{
    return a.bits > b.bits;
}

}  // namespace

std::optional<PictureKind> KindAt(const Directory &directory, ULONG picture)
{
    if (!directory)
        return std::nullopt;
    const EmblemDirectory *header = directory.get();
    if (picture >= header->ed_Pictures)
        return std::nullopt;
    const EmblemElement &element = DirectoryElements(header)[picture];
    PictureKind kind;
    kind.picture = picture;
    kind.type = TypeName(element.ee_Type);
    kind.family = FamilyName(element.ee_FamilyKind);
    kind.bytes = element.ee_Length - 8;
    if (const CatalogueEntry *entry = EntryOf(kind.type)) {
        kind.width = entry->ce_Width;
        kind.height = entry->ce_Height;
        kind.scale = entry->ce_Scale;
        kind.bits = entry->ce_Depth;
    }
    return kind;
}

std::vector<PictureKind> KindsOf(const Directory &directory)
{
    std::vector<PictureKind> kinds;
    for (ULONG i = 0; std::optional<PictureKind> kind = KindAt(directory, i); i++)
        kinds.push_back(*kind);
    return kinds;
}

PictureKind KindOfLoaded(ULONG picture, const PictureInfo &info)
{
    PictureKind kind;
    kind.picture = picture;
    kind.type = info.type;
    kind.width = info.width;
    kind.height = info.height;
    kind.family = info.family;
    const CatalogueEntry *entry = EntryOf(info.type);
    kind.scale = entry ? entry->ce_Scale : 1;
    kind.bits = entry ? entry->ce_Depth : info.depth;
    return kind;
}

PictureKind WithOwnSize(PictureKind kind, const PictureInfo &info)
{
    if (info.width && info.height) {
        kind.width = info.width;
        kind.height = info.height;
    }
    return kind;
}

bool MayHaveOwnSize(const PictureKind &kind)
{
    const CatalogueEntry *entry = EntryOf(kind.type);
    return entry && (entry->ce_Formats & (FormatBit(EMBLEMPF_Png) | FormatBit(EMBLEMPF_Jpeg2000)));
}

bool MayHoldPng(const PictureKind &kind)
{
    const CatalogueEntry *entry = EntryOf(kind.type);
    return entry && (entry->ce_Formats & FormatBit(EMBLEMPF_Png));
}

std::vector<ULONG> PicturesOfSize(const std::vector<PictureKind> &kinds, Size size, bool best)
{
    std::vector<ULONG> found;
    const PictureKind *chosen = nullptr;
    for (const PictureKind &kind : kinds) {
        const bool fits = size.scale == 1 ? kind.width == size.width && kind.height == size.height
                                          : kind.scale == size.scale && kind.width == size.width * size.scale &&
                                                kind.height == size.height * size.scale;
        if (!fits)
            continue;
        if (!best) {
            found.push_back(kind.picture);
        } else if (!chosen || Better(kind, *chosen)) {
            chosen = &kind;
            found = {kind.picture};
        }
    }
    return found;
}

std::vector<ULONG> LargestFirst(const std::vector<PictureKind> &kinds)
{
    std::vector<const PictureKind *> order;
    for (const PictureKind &kind : kinds)
        order.push_back(&kind);
    std::stable_sort(order.begin(), order.end(), [](const PictureKind *a, const PictureKind *b) {
        const unsigned long long pixelsA = 1ull * a->width * a->height, pixelsB = 1ull * b->width * b->height;
        return pixelsA != pixelsB ? pixelsA > pixelsB : Better(*a, *b);
    });
    std::vector<ULONG> pictures;
    for (const PictureKind *kind : order)
        pictures.push_back(kind->picture);
    return pictures;
}

std::vector<Slot> IconsetSlots(const std::vector<PictureKind> &kinds, std::vector<std::string> *missing)
{
    std::vector<Slot> slots;
    for (ULONG points : {16u, 32u, 128u, 256u, 512u}) {
        for (ULONG scale : {1u, 2u}) {
            const std::string name = "icon_" + std::to_string(points) + "x" + std::to_string(points) +
                                     (scale == 2 ? "@2x" : "") + ".png";
            const ULONG pixels = points * scale;
            // A picture drawn at the slot's own scale first, then any of its pixels.
            const PictureKind *chosen = nullptr;
            for (int pass = 0; pass < 2 && !chosen; pass++)
                for (const PictureKind &kind : kinds) {
                    if (kind.family != "plain" || kind.width != pixels || kind.height != pixels ||
                        (pass == 0 && kind.scale != scale))
                        continue;
                    // Of equals, one that may hold PNG: a PNG payload goes as it
                    // is, so that an iconset made again of the icns it makes is
                    // the same files.
                    if (!chosen || Better(kind, *chosen) ||
                        (!Better(*chosen, kind) && MayHoldPng(kind) && !MayHoldPng(*chosen)))
                        chosen = &kind;
                }
            if (chosen)
                slots.push_back({chosen->picture, name});
            else
                missing->push_back(name);
        }
    }
    return slots;
}

std::vector<std::string> PictureNames(const std::string &stem, const std::vector<PictureKind> &kinds)
{
    auto base = [&](const PictureKind &kind) {
        const ULONG scale = kind.scale ? kind.scale : 1;
        std::string name = stem + "-" + std::to_string(kind.width / scale) + "x" + std::to_string(kind.height / scale);
        if (scale == 2)
            name += "@2x";
        return name;
    };
    auto typed = [&](const PictureKind &kind) {
        std::string type;
        for (char c : kind.type)
            type += c == '/' || c == ' ' || UBYTE(c) < 0x20 || UBYTE(c) > 0x7E ? '_' : c;
        return base(kind) + "-" + type;
    };
    auto family = [](const PictureKind &kind) { return kind.family == "plain" ? std::string() : "-" + kind.family; };
    std::map<std::string, int> bases, types;
    for (const PictureKind &kind : kinds) {
        bases[base(kind) + family(kind)]++;
        types[typed(kind) + family(kind)]++;
    }
    std::vector<std::string> names;
    for (const PictureKind &kind : kinds) {
        std::string name = base(kind) + family(kind);
        if (bases[name] > 1)
            name = typed(kind) + family(kind);
        if (types[typed(kind) + family(kind)] > 1 && bases[base(kind) + family(kind)] > 1)
            name += "-" + std::to_string(kind.picture);
        names.push_back(name + ".png");
    }
    return names;
}

}  // namespace emblem
