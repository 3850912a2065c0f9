// The deflate the class carries itself: zlib streams made and read whole in
// memory, and the CRC-32 that PNG chunks carry. Built into the library file
// from libdeflate's and zopfli's sources, since the platform ships no
// deflate a class can count on; every block they take comes from AllocVec.
#pragma once

#include "host/exec.h"

struct DeflateCompressor;
struct DeflateDecompressor;

// Once, before any other call: the allocator the built-in code takes its
// blocks from.
void InitDeflate(ExecIFace *IExec);

// Level 1 (fastest) to 12, and 13: the smallest, zopfli's iterated optimal
// parse beside level 12, the fewer bytes of the two, many times slower
// than 12; NULL without memory or for another level.
DeflateCompressor *AllocDeflateCompressor(LONG level);
void FreeDeflateCompressor(DeflateCompressor *compressor);
// The most bytes a zlib stream of length bytes can take.
ULONG ZlibCompressBound(DeflateCompressor *compressor, ULONG length);
// The stream's length; 0 when it did not fit in outLength, or memory for
// level 13's parse ran out.
ULONG ZlibCompress(DeflateCompressor *compressor, CONST_APTR in, ULONG inLength, APTR out, ULONG outLength);

DeflateDecompressor *AllocDeflateDecompressor();
void FreeDeflateDecompressor(DeflateDecompressor *decompressor);
// TRUE when the zlib stream at in is valid, its checksum right, and makes
// exactly outLength bytes; *inUsed: how many bytes of in it took.
BOOL ZlibDecompress(DeflateDecompressor *decompressor, CONST_APTR in, ULONG inLength, APTR out, ULONG outLength,
                    ULONG *inUsed);
// How many bytes the zlib stream, all of in, makes into out: -1 when it is
// not one whole valid stream or makes more than outLength.
LONG ZlibInflatedLength(DeflateDecompressor *decompressor, CONST_APTR in, ULONG inLength, APTR out, ULONG outLength);

ULONG Crc32(ULONG crc, CONST_APTR data, ULONG length);
