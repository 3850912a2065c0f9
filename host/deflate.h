// The optional deflate library ("deflate.library"): zlib streams made and
// read whole in memory, and the CRC-32 that PNG chunks carry.
#pragma once

#include "exec.h"

struct DeflateCompressor;
struct DeflateDecompressor;

struct DeflateIFace : Interface {
    DeflateCompressor *(*vAllocCompressor)(DeflateIFace *Self, LONG level);
    void (*vFreeCompressor)(DeflateIFace *Self, DeflateCompressor *compressor);
    ULONG (*vZlibCompressBound)(DeflateIFace *Self, DeflateCompressor *compressor, ULONG length);
    ULONG (*vZlibCompress)(DeflateIFace *Self, DeflateCompressor *compressor, CONST_APTR in, ULONG inLength, APTR out,
                           ULONG outLength);
    DeflateDecompressor *(*vAllocDecompressor)(DeflateIFace *Self);
    void (*vFreeDecompressor)(DeflateIFace *Self, DeflateDecompressor *decompressor);
    BOOL (*vZlibDecompress)(DeflateIFace *Self, DeflateDecompressor *decompressor, CONST_APTR in, ULONG inLength, APTR out,
                            ULONG outLength, ULONG *inUsed);
    ULONG (*vCrc32)(DeflateIFace *Self, ULONG crc, CONST_APTR data, ULONG length);
    LONG (*vZlibInflatedLength)(DeflateIFace *Self, DeflateDecompressor *decompressor, CONST_APTR in, ULONG inLength,
                                APTR out, ULONG outLength);

    // level 1 (fastest) to 12, and 13: the smallest, an iterated optimal
    // parse many times slower than 12; NULL without memory.
    DeflateCompressor *AllocCompressor(LONG level) { return vAllocCompressor(this, level); }
    void FreeCompressor(DeflateCompressor *compressor) { vFreeCompressor(this, compressor); }
    // The most bytes a zlib stream of length bytes can take.
    ULONG ZlibCompressBound(DeflateCompressor *compressor, ULONG length) { return vZlibCompressBound(this, compressor, length); }
    // The stream's length, 0 when it did not fit in outLength.
    ULONG ZlibCompress(DeflateCompressor *compressor, CONST_APTR in, ULONG inLength, APTR out, ULONG outLength)
    {
        return vZlibCompress(this, compressor, in, inLength, out, outLength);
    }
    DeflateDecompressor *AllocDecompressor() { return vAllocDecompressor(this); }
    void FreeDecompressor(DeflateDecompressor *decompressor) { vFreeDecompressor(this, decompressor); }
    // TRUE when the zlib stream at in is valid, its checksum right, and makes
    // exactly outLength bytes; *inUsed: how many bytes of in it took.
    BOOL ZlibDecompress(DeflateDecompressor *decompressor, CONST_APTR in, ULONG inLength, APTR out, ULONG outLength,
                        ULONG *inUsed)
    {
        return vZlibDecompress(this, decompressor, in, inLength, out, outLength, inUsed);
    }
    ULONG Crc32(ULONG crc, CONST_APTR data, ULONG length) { return vCrc32(this, crc, data, length); }
    // How many bytes the zlib stream, all of in, makes into out: -1 when it
    // is not one whole valid stream or makes more than outLength.
    LONG ZlibInflatedLength(DeflateDecompressor *decompressor, CONST_APTR in, ULONG inLength, APTR out, ULONG outLength)
    {
        return vZlibInflatedLength(this, decompressor, in, inLength, out, outLength);
    }
};
