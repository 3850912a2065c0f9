#include "tools/emblem/picture_choice.h"

#include "format/catalogue.h"
#include "format/emblem_attributes.h"

namespace emblem {
namespace {

struct Kind {
    ULONG width = 0, height = 0, bits = 0;
};

// Each picture's kind, by picture number, from the class's directory.
std::vector<Kind> KindsOf(const Directory &directory)
{
    std::vector<Kind> kinds;
    if (!directory)
        return kinds;
    const auto *header = reinterpret_cast<const EmblemDirectory *>(directory->data());
    const EmblemElement *elements = DirectoryElements(header);
    for (ULONG i = 0; i < header->ed_Pictures; i++) {
        Kind kind;
        for (const CatalogueEntry &entry : ElementCatalogue)
            if (entry.ce_Type == elements[i].ee_Type)
                kind = {entry.ce_Width, entry.ce_Height, entry.ce_Depth};
        kinds.push_back(kind);
    }
    return kinds;
}

}  // namespace

std::vector<ULONG> PicturesOfSize(const Directory &directory, Size size, bool best)
{
    std::vector<ULONG> found;
    ULONG bestBits = 0;
    const std::vector<Kind> kinds = KindsOf(directory);
    for (ULONG i = 0; i < kinds.size(); i++) {
        if (kinds[i].width != size.width || kinds[i].height != size.height)
            continue;
        if (!best) {
            found.push_back(i);
        } else if (found.empty() || kinds[i].bits > bestBits) {
            found = {i};
            bestBits = kinds[i].bits;
        }
    }
    return found;
}

std::vector<ULONG> LargestPicture(const Directory &directory)
{
    std::vector<ULONG> found;
    unsigned long long bestPixels = 0;
    ULONG bestBits = 0;
    const std::vector<Kind> kinds = KindsOf(directory);
    for (ULONG i = 0; i < kinds.size(); i++) {
        const unsigned long long pixels = 1ull * kinds[i].width * kinds[i].height;
        if (found.empty() || pixels > bestPixels || (pixels == bestPixels && kinds[i].bits > bestBits)) {
            found = {i};
            bestPixels = pixels;
            bestBits = kinds[i].bits;
        }
    }
    return found;
}

}  // namespace emblem
