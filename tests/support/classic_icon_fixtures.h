// Random one-bit and indexed pictures with the RGBA they must read back as.
#pragma once

#include <random>
#include <string>

#include "codecs/palettes.h"
#include "tests/support/catalogue_kinds.h"
#include "tests/support/icns_writer.h"

namespace classic {

// The catalogue's kinds: partner is the one-bit element whose mask applies.
struct Kind {
    std::string type;
    int width, height, bits;
    // Never empty for the kinds chosen here: an indexed kind names the one-bit element of its
    // size, and a one-bit kind names itself.
    std::string partner;
};

// Asking for images matters as much as the depth: l8mk and the other 8-bit masks have depth 8 too
// and would otherwise pass as indexed kinds.
inline std::vector<Kind> KindsOfDepth(bool oneBit)
{
    std::vector<Kind> kinds;
    for (const auto &k : testing_support::CatalogueKinds([&](const CatalogueEntry &e) {
             return e.ce_IsImage && (oneBit ? e.ce_Depth == 1 : e.ce_Depth == 4 || e.ce_Depth == 8);
         }))
        kinds.push_back({k.type, k.width, k.height, k.bits, k.mask});
    return kinds;
}

inline const std::vector<Kind> MonoKinds = KindsOfDepth(true);
inline const std::vector<Kind> IndexedKinds = KindsOfDepth(false);

struct Drawing {
    icns::Bytes indexes;  // one per pixel
    icns::Bytes mask;     // one 0/1 per pixel
    icns::Bytes other;    // the partner's own picture bits
};

// The standard fixes the sequence of mt19937, so a seed gives the same drawing on each run and a
// failure can be repeated.
inline Drawing Draw(const Kind &kind, unsigned seed)
{
    std::mt19937 random(seed);
    const size_t n = size_t(kind.width) * kind.height;
    Drawing d{icns::Bytes(n), icns::Bytes(n), icns::Bytes(n)};
    for (size_t i = 0; i < n; i++) {
        // The remainder keeps the index inside the palette: 0 to 1, 0 to 15 or 0 to 255 for 1, 4
        // or 8 bits.
        d.indexes[i] = uint8_t(random() % (1u << kind.bits));
        d.mask[i] = uint8_t(random() % 2);
        d.other[i] = uint8_t(random() % 2);
    }
    return d;
}

// Only a one-bit payload carries the mask. An indexed one takes it from its partner, so 32 x 32
// pixels at 4 bits are 512 bytes of indexes and nothing else.
inline icns::Bytes Payload(const Kind &kind, const Drawing &d)
{
    if (kind.bits == 1)
        return icns::OneBitPlanes(kind.width, kind.height, d.indexes, d.mask);
    return kind.bits == 4 ? icns::PackNibbles(d.indexes) : d.indexes;
}

// Shares the mask with the indexed picture but has picture bits of its own, so a reader that takes
// the wrong half of the partner is noticed.
inline icns::Bytes PartnerPayload(const Kind &kind, const Drawing &d)
{
    return icns::OneBitPlanes(kind.width, kind.height, d.other, d.mask);
}

inline const ColorRegister *PaletteOf(int bits)
{
    return bits == 1 ? MonoPalette : bits == 4 ? Mac16Palette : Mac256Palette.data();
}

inline icns::Bytes ExpectedRgba(const Kind &kind, const Drawing &d, bool masked)
{
    const ColorRegister *palette = PaletteOf(kind.bits);
    icns::Bytes rgba;
    for (size_t i = 0; i < d.indexes.size(); i++) {
        const ColorRegister &c = palette[d.indexes[i]];
        // The negation binds first: without masking each pixel is opaque, with it only those whose
        // mask is 1. The colour stays in place under alpha 0.
        rgba.insert(rgba.end(), {c.red, c.green, c.blue, uint8_t(!masked || d.mask[i] ? 255 : 0)});
    }
    return rgba;
}

}  // namespace classic
