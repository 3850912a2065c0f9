// The chunks of a whole, plain 8-bit RGBA PNG of a given size: what may be
// copied into an icns file as it is, since every reader decodes it to the
// same picture.
#pragma once

#include "host/types.h"

// How the walk reaches the chunks' CRC, the image data and the compressed
// text and profiles: the caller's CRC-32 routine, where each IDAT chunk's
// data goes, in order, and how long a compressed chunk's zlib stream
// inflates to (-1 when it is no whole stream, or makes more than limit).
struct PngChunkReader {
    ULONG (*pcr_Crc32)(PngChunkReader *reader, ULONG crc, const UBYTE *data, ULONG length);
    BOOL (*pcr_ImageData)(PngChunkReader *reader, const UBYTE *data, ULONG length);
    LONG (*pcr_InflatedLength)(PngChunkReader *reader, const UBYTE *data, ULONG length, ULONG limit);
};

// What one compressed chunk (iCCP, zTXt, a compressed iTXt) may inflate
// to, and all of them together: the least that every reader we know takes
// (Pillow refuses more than 1 MiB in one).
inline constexpr ULONG MostInflatedChunk = 1u << 20;
inline constexpr ULONG MostInflatedChunks = 8u << 20;
// The most text, sPLT and eXIf chunks libspng keeps of one file, which
// refuses a file of more ("reached chunk/cache limits").
inline constexpr ULONG MostKeptChunks = 1000;

// TRUE when bytes are a PNG whose chunks are all whole and of the rules:
// the signature; IHDR first and alone, of this size, 8-bit RGBA, not
// interlaced; every CRC right; type names of four letters, the reserved bit
// clear; the IDAT chunks one consecutive run; at most one PLTE, before
// them and any bKGD or hIST, of 1 to 256 entries; no tRNS (RGBA has its alpha); each chunk of a
// fixed length of that length (gAMA, cHRM, sRGB, pHYs, sBIT, bKGD, tIME,
// cICP, ...), those that may appear once appearing once, and before PLTE
// or the image where they must; at most MostKeptChunks text, sPLT and eXIf
// chunks in the whole file; every compressed chunk a whole zlib stream
// of a window that reaches back as far as its data does, inflating within
// the limits above; no animation chunks and no other critical chunk; IEND
// of length 0 last, with nothing after it. Whether the image data is a
// whole zlib stream of the filtered rows is the caller's to check, from
// what pcr_ImageData was given, with ZlibStreamFits.
BOOL WalkRgba8Png(const UBYTE *bytes, ULONG length, ULONG width, ULONG height, PngChunkReader *reader);

// The colour chunks of a PNG of any kind (iCCP, sRGB, gAMA, cHRM, cICP)
// before its image, each whole and of the rules above (its CRC and length,
// the first of its type, a profile one whole stream inflating within the
// limit), copied as they are, in order, to out when it is not NULL; their
// bytes. What an encoding of the PNG's picture carries so that it shows
// in the colours the PNG asks for.
ULONG CopyColourChunks(const UBYTE *bytes, ULONG length, PngChunkReader *reader, UBYTE *out);

// Whether a zlib stream's two header bytes are of a stream a strict reader
// takes: deflate, no preset dictionary, the check bits right.
BOOL ZlibHeaderFits(UBYTE cmf, UBYTE flg);
// The window the header declares, as zlib's windowBits (8 to 15).
inline ULONG ZlibWindowBits(UBYTE cmf)
{
    return (cmf >> 4) + 8;
}
// Whether a whole zlib stream that inflates to inflatedLength bytes is one
// a reader that sizes its window by the header takes: its header fits, and
// no back-reference reaches farther than that window (looked for only
// where the data is longer than the window).
BOOL ZlibStreamFits(const UBYTE *stream, ULONG length, UQUAD inflatedLength);

// Whether a PNG's chunks before its image hold an acTL: an animated PNG,
// whose default image is what a still reader shows.
BOOL IsAnimatedPng(const UBYTE *bytes, ULONG length);

// The size a PNG's header gives: FALSE when bytes begin with no signature
// and IHDR chunk, or give a side of 0 or over 65535 (no picture is larger).
BOOL ReadPngSize(const UBYTE *bytes, ULONG length, ULONG *width, ULONG *height);
// The size an IHDR claims where a PNG's signature puts it, unchecked: FALSE
// only when bytes are shorter than that or the chunk there is no IHDR.
BOOL ReadClaimedPngSize(const UBYTE *bytes, ULONG length, ULONG *width, ULONG *height);

// The image data's filtered rows judged as they are inflated, a window at a
// time or all at once: each row begins with a filter PNG has, and there is
// no byte past the last row.
struct PngRowsCheck {
    UQUAD prc_RowBytes;
    UQUAD prc_Expected;
    UQUAD prc_Made;
};
void BeginPngRowsCheck(PngRowsCheck *check, ULONG width, ULONG height);
// FALSE when the next length bytes inflated break either rule.
BOOL CheckPngRows(PngRowsCheck *check, const UBYTE *inflated, ULONG length);
// Whether every row has been made.
inline BOOL PngRowsComplete(const PngRowsCheck *check)
{
    return check->prc_Made == check->prc_Expected;
}

// The bytes of the filtered rows of such a PNG.
constexpr UQUAD FilteredRowBytes(ULONG width, ULONG height)
{
    return (1 + UQUAD(width) * 4) * height;
}
