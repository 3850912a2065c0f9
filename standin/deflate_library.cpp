// "deflate.library" over libdeflate, and zopfli for its strongest level:
// every compressor and decompressor is counted, and making a compressor can
// be made to fail.
#include <libdeflate.h>
#include <zopfli/zopfli.h>

#include <cstdlib>
#include <cstring>
#include <new>

#include "host/deflate.h"
#include "standin/deflate_library.h"
#include "standin/internal.h"

namespace standin {
namespace {

// Levels 1 to 12 are libdeflate's. 13 is zopfli's iterated optimal parse
// beside libdeflate's strongest, the fewer bytes of the two.
const LONG OptimalParse = 13;

struct Compressor {
    libdeflate_compressor *c_Libdeflate;
    bool c_Optimal;
};

libdeflate_compressor *LibdeflateOf(DeflateCompressor *compressor)
{
    return reinterpret_cast<Compressor *>(compressor)->c_Libdeflate;
}

DeflateCompressor *AllocCompressor(DeflateIFace *, LONG level)
{
    if (level < 1 || level > OptimalParse || ShouldFail(Allocation::Compressor))
        return nullptr;
    auto *compressor = new (std::nothrow) Compressor{libdeflate_alloc_compressor(level < OptimalParse ? level : 12),
                                                     level == OptimalParse};
    if (compressor && !compressor->c_Libdeflate) {
        delete compressor;
        compressor = nullptr;
    }
    if (compressor)
        CountUp(Resource::CodecObject);
    return reinterpret_cast<DeflateCompressor *>(compressor);
}

void FreeCompressor(DeflateIFace *, DeflateCompressor *compressor)
{
    if (!compressor)
        return;
    libdeflate_free_compressor(LibdeflateOf(compressor));
    delete reinterpret_cast<Compressor *>(compressor);
    CountDown(Resource::CodecObject);
}

ULONG CompressBound(DeflateIFace *, DeflateCompressor *compressor, ULONG length)
{
    const size_t bound = libdeflate_zlib_compress_bound(LibdeflateOf(compressor), length);
    return bound > 0xFFFFFFFFu ? 0xFFFFFFFFu : ULONG(bound);
}

// zopflipng's iterations: 15, and 5 for inputs of 200,000 bytes and more.
// Its stream replaces level 12's in out where it is the smaller: on
// photographic rows level 12 can make fewer bytes.
void CompressOptimally(CONST_APTR in, ULONG inLength, APTR out, ULONG *outLength)
{
    ZopfliOptions options;
    ZopfliInitOptions(&options);
    options.numiterations = inLength < 200000 ? 15 : 5;
    unsigned char *made = nullptr;
    size_t madeLength = 0;
    ZopfliCompress(&options, ZOPFLI_FORMAT_ZLIB, static_cast<const unsigned char *>(in), inLength, &made, &madeLength);
    if (made && madeLength < *outLength) {
        std::memcpy(out, made, madeLength);
        *outLength = ULONG(madeLength);
    }
    std::free(made);
}

ULONG Compress(DeflateIFace *, DeflateCompressor *compressor, CONST_APTR in, ULONG inLength, APTR out, ULONG outLength)
{
    ULONG made = ULONG(libdeflate_zlib_compress(LibdeflateOf(compressor), in, inLength, out, outLength));
    if (made && reinterpret_cast<Compressor *>(compressor)->c_Optimal)
        CompressOptimally(in, inLength, out, &made);
    return made;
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
