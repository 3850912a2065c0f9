// The one framing of the PNG files the writers make: the signature, an IHDR
// of 8-bit RGBA, the image data's zlib stream in one IDAT chunk, IEND. The
// CRC-32 is the caller's, since the class takes it from the platform's
// deflate library and the command from its own.
#pragma once

#include "host/types.h"

using PngCrc32 = ULONG (*)(ULONG crc, const UBYTE *data, ULONG length);

// The bytes a PNG takes besides its zlib stream.
inline constexpr ULONG PngFramingBytes = 8 + (12 + 13) + 12 + 12;

// Writes the signature and the IHDR chunk at out, then the whole chunks
// given (a source's colour chunks, which a reader takes before the image)
// as they are; returns where the image data's zlib stream is to go.
UBYTE *BeginRgba8Png(UBYTE *out, ULONG width, ULONG height, PngCrc32 crc, const UBYTE *chunks = nullptr,
                     ULONG chunksLength = 0);
// Frames the stream of length bytes made there as the IDAT chunk and ends
// the file; returns the byte after it.
UBYTE *EndRgba8Png(UBYTE *stream, ULONG length, PngCrc32 crc);
