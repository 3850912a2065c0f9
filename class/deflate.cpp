#include "class/deflate.h"

#include <libdeflate.h>
#include <zopfli/zopfli.h>

#include "class/zopfli_arena.h"

namespace {

ExecIFace *DeflateExec = nullptr;

const LONG OptimalParse = 13;

struct Compressor {
    libdeflate_compressor *c_Libdeflate;
    BOOL c_Optimal;
};

Compressor *Of(DeflateCompressor *compressor)
{
    return reinterpret_cast<Compressor *>(compressor);
}

// zopflipng's iterations: 15, and 5 for inputs of 200,000 bytes and more.
// Its stream replaces level 12's in out where it is the smaller: on
// photographic rows level 12 can make fewer bytes. FALSE when its arena ran
// out of memory.
BOOL CompressOptimally(const UBYTE *in, ULONG inLength, UBYTE *out, ULONG *outLength)
{
    ZopfliOptions options;
    ZopfliInitOptions(&options);
    options.numiterations = inLength < 200000 ? 15 : 5;
    ZopfliArena arena;
    BeginZopfliArena(&arena, DeflateExec);
    volatile BOOL parsed = FALSE;
    if (__builtin_setjmp(arena.za_GiveUp) == 0) {
        unsigned char *made = nullptr;
        size_t madeLength = 0;
        ZopfliCompress(&options, ZOPFLI_FORMAT_ZLIB, in, inLength, &made, &madeLength);
        if (made && madeLength < *outLength) {
            for (size_t i = 0; i < madeLength; i++)
                out[i] = made[i];
            *outLength = ULONG(madeLength);
        }
        parsed = TRUE;
    }
    EndZopfliArena(&arena);
    return parsed;
}

}  // namespace

extern "C" void *EmblemDeflateAlloc(size_t size)
{
    return size > 0xFFFFFFFFu ? nullptr : DeflateExec->AllocVec(ULONG(size), MEMF_SHARED);
}

extern "C" void EmblemDeflateFree(void *block)
{
    DeflateExec->FreeVec(block);
}

void InitDeflate(ExecIFace *IExec)
{
    DeflateExec = IExec;
    InitZopfliArenas(IExec);
}

DeflateCompressor *AllocDeflateCompressor(LONG level)
{
    if (level < 1 || level > OptimalParse)
        return nullptr;
    auto *compressor = static_cast<Compressor *>(DeflateExec->AllocVec(sizeof(Compressor), MEMF_SHARED));
    if (!compressor)
        return nullptr;
    compressor->c_Libdeflate = libdeflate_alloc_compressor(level < OptimalParse ? level : 12);
    compressor->c_Optimal = level == OptimalParse;
    if (!compressor->c_Libdeflate) {
        DeflateExec->FreeVec(compressor);
        return nullptr;
    }
    return reinterpret_cast<DeflateCompressor *>(compressor);
}

void FreeDeflateCompressor(DeflateCompressor *compressor)
{
    if (!compressor)
        return;
    libdeflate_free_compressor(Of(compressor)->c_Libdeflate);
    DeflateExec->FreeVec(compressor);
}

ULONG ZlibCompressBound(DeflateCompressor *compressor, ULONG length)
{
    const size_t bound = libdeflate_zlib_compress_bound(Of(compressor)->c_Libdeflate, length);
    return bound > 0xFFFFFFFFu ? 0xFFFFFFFFu : ULONG(bound);
}

ULONG ZlibCompress(DeflateCompressor *compressor, CONST_APTR in, ULONG inLength, APTR out, ULONG outLength)
{
    ULONG made = ULONG(libdeflate_zlib_compress(Of(compressor)->c_Libdeflate, in, inLength, out, outLength));
    if (made && Of(compressor)->c_Optimal &&
        !CompressOptimally(static_cast<const UBYTE *>(in), inLength, static_cast<UBYTE *>(out), &made))
        return 0;
    return made;
}

DeflateDecompressor *AllocDeflateDecompressor()
{
    return reinterpret_cast<DeflateDecompressor *>(libdeflate_alloc_decompressor());
}

void FreeDeflateDecompressor(DeflateDecompressor *decompressor)
{
    if (decompressor)
        libdeflate_free_decompressor(reinterpret_cast<libdeflate_decompressor *>(decompressor));
}

BOOL ZlibDecompress(DeflateDecompressor *decompressor, CONST_APTR in, ULONG inLength, APTR out, ULONG outLength,
                    ULONG *inUsed)
{
    size_t used = 0;
    // No count of bytes made asked for: libdeflate then wants exactly outLength.
    const libdeflate_result result = libdeflate_zlib_decompress_ex(reinterpret_cast<libdeflate_decompressor *>(decompressor),
                                                                   in, inLength, out, outLength, &used, nullptr);
    *inUsed = ULONG(used);
    return result == LIBDEFLATE_SUCCESS;
}

LONG ZlibInflatedLength(DeflateDecompressor *decompressor, CONST_APTR in, ULONG inLength, APTR out, ULONG outLength)
{
    size_t used = 0, made = 0;
    const libdeflate_result result = libdeflate_zlib_decompress_ex(reinterpret_cast<libdeflate_decompressor *>(decompressor),
                                                                   in, inLength, out, outLength, &used, &made);
    return result == LIBDEFLATE_SUCCESS && used == inLength && made <= 0x7FFFFFFF ? LONG(made) : -1;
}

ULONG Crc32(ULONG crc, CONST_APTR data, ULONG length)
{
    return ULONG(libdeflate_crc32(crc, data, length));
}
