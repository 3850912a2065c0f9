// The chunks of a whole, plain 8-bit RGBA PNG of a given size: what may be
// copied into an icns file as it is, since every reader decodes it to the
// same picture.
#pragma once

#include "host/types.h"

// How the walk reaches the chunks' CRC and the image data: the caller's
// CRC-32 routine, and where each IDAT chunk's data goes, in order.
struct PngChunkReader {
    ULONG (*pcr_Crc32)(PngChunkReader *reader, ULONG crc, const UBYTE *data, ULONG length);
    BOOL (*pcr_ImageData)(PngChunkReader *reader, const UBYTE *data, ULONG length);
};

// TRUE when bytes are a PNG whose chunks are all whole and of the rules:
// the signature; IHDR first and alone, of this size, 8-bit RGBA, not
// interlaced; every CRC right; type names of four letters, the reserved bit
// clear; the IDAT chunks one consecutive run; PLTE only before them; no
// animation chunks and no other critical chunk; IEND of length 0 last, with
// nothing after it. Whether the image data is a whole zlib stream of the
// filtered rows is the caller's to check, from what pcr_ImageData was given.
BOOL WalkRgba8Png(const UBYTE *bytes, ULONG length, ULONG width, ULONG height, PngChunkReader *reader);

// The bytes of the filtered rows of such a PNG.
constexpr UQUAD FilteredRowBytes(ULONG width, ULONG height)
{
    return (1 + UQUAD(width) * 4) * height;
}
