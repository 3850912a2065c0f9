// "deflate.library" over libdeflate: every compressor and decompressor is
// counted, and making a compressor can be made to fail.
#include <libdeflate.h>

#include "host/deflate.h"
#include "standin/deflate_library.h"
#include "standin/internal.h"

namespace standin {
namespace {

DeflateCompressor *AllocCompressor(DeflateIFace *, LONG level)
{
    if (level < 1 || level > 12 || ShouldFail(Allocation::Compressor))
        return nullptr;
    libdeflate_compressor *compressor = libdeflate_alloc_compressor(level);
    if (compressor)
        CountUp(Resource::CodecObject);
    return reinterpret_cast<DeflateCompressor *>(compressor);
}

void FreeCompressor(DeflateIFace *, DeflateCompressor *compressor)
{
    if (!compressor)
        return;
    libdeflate_free_compressor(reinterpret_cast<libdeflate_compressor *>(compressor));
    CountDown(Resource::CodecObject);
}

ULONG CompressBound(DeflateIFace *, DeflateCompressor *compressor, ULONG length)
{
    const size_t bound = libdeflate_zlib_compress_bound(reinterpret_cast<libdeflate_compressor *>(compressor), length);
    return bound > 0xFFFFFFFFu ? 0xFFFFFFFFu : ULONG(bound);
}

ULONG Compress(DeflateIFace *, DeflateCompressor *compressor, CONST_APTR in, ULONG inLength, APTR out, ULONG outLength)
{
    return ULONG(libdeflate_zlib_compress(reinterpret_cast<libdeflate_compressor *>(compressor), in, inLength, out, outLength));
}

DeflateDecompressor *AllocDecompressor(DeflateIFace *)
{
    if (ShouldFail(Allocation::Compressor))
        return nullptr;
    libdeflate_decompressor *decompressor = libdeflate_alloc_decompressor();
    if (decompressor)
        CountUp(Resource::CodecObject);
    return reinterpret_cast<DeflateDecompressor *>(decompressor);
}

void FreeDecompressor(DeflateIFace *, DeflateDecompressor *decompressor)
{
    if (!decompressor)
        return;
    libdeflate_free_decompressor(reinterpret_cast<libdeflate_decompressor *>(decompressor));
    CountDown(Resource::CodecObject);
}

BOOL Decompress(DeflateIFace *, DeflateDecompressor *decompressor, CONST_APTR in, ULONG inLength, APTR out,
                ULONG outLength, ULONG *inUsed)
{
    size_t used = 0;
    // No count of bytes made asked for: libdeflate then wants exactly outLength.
    const libdeflate_result result = libdeflate_zlib_decompress_ex(reinterpret_cast<libdeflate_decompressor *>(decompressor),
                                                                   in, inLength, out, outLength, &used, nullptr);
    *inUsed = ULONG(used);
    return result == LIBDEFLATE_SUCCESS;
}

LONG InflatedLength(DeflateIFace *, DeflateDecompressor *decompressor, CONST_APTR in, ULONG inLength, APTR out,
                    ULONG outLength)
{
    size_t used = 0, made = 0;
    const libdeflate_result result = libdeflate_zlib_decompress_ex(reinterpret_cast<libdeflate_decompressor *>(decompressor),
                                                                   in, inLength, out, outLength, &used, &made);
    return result == LIBDEFLATE_SUCCESS && used == inLength && made <= 0x7FFFFFFF ? LONG(made) : -1;
}

ULONG Crc32(DeflateIFace *, ULONG crc, CONST_APTR data, ULONG length)
{
    return ULONG(libdeflate_crc32(crc, data, length));
}

}  // namespace

Interface *MakeDeflateInterface(Library *base)
{
    auto i = NewInterface<DeflateIFace>(base, 1);
    i->vAllocCompressor = AllocCompressor;
    i->vFreeCompressor = FreeCompressor;
    i->vZlibCompressBound = CompressBound;
    i->vZlibCompress = Compress;
    i->vAllocDecompressor = AllocDecompressor;
    i->vFreeDecompressor = FreeDecompressor;
    i->vZlibDecompress = Decompress;
    i->vCrc32 = Crc32;
    i->vZlibInflatedLength = InflatedLength;
    return i;
}

}  // namespace standin
