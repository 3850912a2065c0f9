#include "codecs/classic_planes.h"

ULONG ColourDistance(const ColorRegister &a, const ColorRegister &b)
{
    const LONG meanRed = (LONG(a.red) + b.red) / 2;
    const LONG dr = LONG(a.red) - b.red, dg = LONG(a.green) - b.green, db = LONG(a.blue) - b.blue;
    return ULONG((((512 + meanRed) * dr * dr) >> 8) + 4 * dg * dg + (((767 - meanRed) * db * db) >> 8));
}

void MapToPalette(const UBYTE *argb, ULONG pixels, const ColorRegister *palette, ULONG colours, UBYTE *indexes)
{
    // Icons are drawn in few colours, often side by side.
    ULONG lastColour = 0xFFFFFFFFu;
    UBYTE lastIndex = 0;
    for (ULONG p = 0; p < pixels; p++, argb += 4) {
        if (!Opaque(argb[0])) {
            indexes[p] = 0;
            continue;
        }
        const ULONG colour = ULONG(argb[1]) << 16 | ULONG(argb[2]) << 8 | argb[3];
        if (colour != lastColour) {
            const ColorRegister wanted = {argb[1], argb[2], argb[3]};
            ULONG best = 0xFFFFFFFFu;
            for (ULONG i = 0; i < colours && best != 0; i++) {
                const ULONG distance = ColourDistance(wanted, palette[i]);
                if (distance < best)
                    best = distance, lastIndex = UBYTE(i);
            }
            lastColour = colour;
        }
        indexes[p] = lastIndex;
    }
}

void PackBitPlane(const UBYTE *values, ULONG count, UBYTE *plane)
{
    for (ULONG i = 0; i < count; i += 8) {
        UBYTE byte = 0;
        for (ULONG k = 0; k < 8; k++)
            byte = UBYTE(byte << 1 | (values[i + k] != 0));
        *plane++ = byte;
    }
}

void PackMaskPlane(const UBYTE *argb, ULONG pixels, UBYTE *plane)
{
    for (ULONG i = 0; i < pixels; i += 8) {
        UBYTE byte = 0;
        for (ULONG k = 0; k < 8; k++)
            byte = UBYTE(byte << 1 | Opaque(argb[(i + k) * 4]));
        *plane++ = byte;
    }
}

void PackNibbles(const UBYTE *indexes, ULONG count, UBYTE *out)
{
    for (ULONG i = 0; i < count; i += 2)
        *out++ = UBYTE(indexes[i] << 4 | (indexes[i + 1] & 0x0F));
}

void TakeAlpha(const UBYTE *argb, ULONG pixels, UBYTE *mask)
{
    for (ULONG i = 0; i < pixels; i++)
        mask[i] = argb[i * 4];
}
