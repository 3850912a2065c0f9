// The payloads of the classic one-bit and indexed kinds, and their masks,
// made from ARGB pixels. Each touches nothing but its arguments.
#pragma once

#include "host/datatypes.h"

// Whether a pixel is drawn where a one-bit mask stands for its alpha.
constexpr bool Opaque(UBYTE alpha)
{
    return alpha >= 0x80;
}

// The nearest of the palette's colours to each pixel, in the "redmean"
// weighting of squared differences (red and blue weighted by how red the
// pair is, green by 4), ties to the lower index; a pixel that is not
// Opaque gets index 0, the palettes' white.
void MapToPalette(const UBYTE *argb, ULONG pixels, const ColorRegister *palette, ULONG colours, UBYTE *indexes);

// The distance MapToPalette minimises.
ULONG ColourDistance(const ColorRegister &a, const ColorRegister &b);

// A one-bit plane of count values (a multiple of 8), a set bit for each
// that is not 0, the first in the high bit.
void PackBitPlane(const UBYTE *values, ULONG count, UBYTE *plane);
// The mask plane of the pixels: a set bit for each Opaque one.
void PackMaskPlane(const UBYTE *argb, ULONG pixels, UBYTE *plane);
// Two indexes a byte, the first in the high nibble (count even).
void PackNibbles(const UBYTE *indexes, ULONG count, UBYTE *out);
// The alpha of each pixel: the 8-bit masks.
void TakeAlpha(const UBYTE *argb, ULONG pixels, UBYTE *mask);
