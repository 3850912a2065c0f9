// Random one-bit and indexed pictures with the RGBA they must read back as.
#pragma once

#include <random>
#include <string>

#include "decoders/palettes.h"
#include "tests/support/icns_writer.h"

namespace classic {

// One element type with its size and bits per pixel. A one-bit kind is its own partner, since its
// payload holds the mask as well.
struct Kind {
    const char *type;
    int width, height, bits;
    const char *partner;  // the one-bit element whose mask applies
};

inline const Kind MonoKinds[] = {
    {"ICN#", 32, 32, 1, "ICN#"}, {"ics#", 16, 16, 1, "ics#"}, {"icm#", 16, 12, 1, "icm#"}, {"ich#", 48, 48, 1, "ich#"}};
inline const Kind IndexedKinds[] = {
    {"icl4", 32, 32, 4, "ICN#"}, {"icl8", 32, 32, 8, "ICN#"}, {"ics4", 16, 16, 4, "ics#"}, {"ics8", 16, 16, 8, "ics#"},
    {"icm4", 16, 12, 4, "icm#"}, {"icm8", 16, 12, 8, "icm#"}, {"ich4", 48, 48, 4, "ich#"}, {"ich8", 48, 48, 8, "ich#"}};

// Kept unpacked, one byte per pixel, and turned into element bytes by Payload and PartnerPayload.
struct Drawing {
    icns::Bytes indexes;  // one per pixel
    icns::Bytes mask;     // one 0/1 per pixel
    icns::Bytes other;    // the partner's own picture bits
};

inline Drawing Draw(const Kind &kind, unsigned seed)
{
    // The same kind and seed give the same drawing, so payload and expected pixels can be made
    // separately.
    std::mt19937 random(seed);
    const size_t n = size_t(kind.width) * kind.height;
    Drawing d{icns::Bytes(n), icns::Bytes(n), icns::Bytes(n)};
    for (size_t i = 0; i < n; i++) {
        // Stays within the palette: with 4 bits the indexes run from 0 to 15.
        d.indexes[i] = uint8_t(random() % (1u << kind.bits));
        d.mask[i] = uint8_t(random() % 2);
        d.other[i] = uint8_t(random() % 2);
    }
    return d;
}

inline icns::Bytes Payload(const Kind &kind, const Drawing &d)
{
    // Only one-bit payloads carry the mask. Four-bit indexes are packed two to a byte, and
    // eight-bit ones are stored as they are.
    if (kind.bits == 1)
        return icns::OneBitPlanes(kind.width, kind.height, d.indexes, d.mask);
    return kind.bits == 4 ? icns::PackNibbles(d.indexes) : d.indexes;
}

inline icns::Bytes PartnerPayload(const Kind &kind, const Drawing &d)
{
    // The partner shares the mask but has picture bits of its own, so a decoder that took colours
    // from the partner would give wrong pixels.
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
        // A masked-out pixel keeps its palette colour and only its alpha becomes 0. Without a mask
        // every pixel is opaque.
        rgba.insert(rgba.end(), {c.red, c.green, c.blue, uint8_t(!masked || d.mask[i] ? 255 : 0)});
    }
    return rgba;
}

}  // namespace classic
