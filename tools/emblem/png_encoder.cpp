#include "tools/emblem/png_encoder.h"

#include <libdeflate.h>

#include <cstring>
#include <vector>

#include "codecs/png_filters.h"
#include "format/big_endian.h"
#include "format/payload_format.h"

namespace emblem {
namespace {

// One compressor per thread and level, kept: making one costs more than
// deflating a small icon.
libdeflate_compressor *CompressorFor(int level)
{
    struct Compressors {
        libdeflate_compressor *byLevel[13] = {};
        ~Compressors()
        {
            for (libdeflate_compressor *compressor : byLevel)
                libdeflate_free_compressor(compressor);
        }
    };
    thread_local Compressors kept;
    if (!kept.byLevel[level])
        kept.byLevel[level] = libdeflate_alloc_compressor(level);
    return kept.byLevel[level];
}

// A chunk whose data is already in place after its length and type; its
// length, type and CRC written around it. Returns the byte after it.
uint8_t *CloseChunk(uint8_t *chunk, const char *type, size_t length)
{
    WriteBigEndian32(chunk, ULONG(length));
    std::memcpy(chunk + 4, type, 4);
    WriteBigEndian32(chunk + 8 + length, libdeflate_crc32(0, chunk + 4, 4 + length));
    return chunk + 12 + length;
}

const size_t HeaderChunk = 12 + 13;
const size_t Framing = sizeof PngSignature + HeaderChunk + 12 + 12;  // and IDAT's and IEND's framing

}  // namespace

PngRows::PngRows(uint32_t width, uint32_t height)
    : width_(width), height_(height), bytes_(new uint8_t[(1 + size_t(width) * 4) * height])
{
}

PngFile EncodePng(PngRows &rows, bool smallest, std::string *failure)
{
    PngFile png;
    // libdeflate's fastest level makes smaller files than zlib's fastest in
    // two thirds of its time, but for icons of 64 x 64 and less, where a
    // slower level costs microseconds and makes them no larger than zlib's.
    const bool small = uint64_t(rows.width()) * rows.height() <= 64 * 64;
    libdeflate_compressor *compressor = CompressorFor(smallest ? 12 : small ? 6 : 1);
    if (!compressor) {
        *failure = "out of memory";
        return png;
    }
    if (smallest) {
        std::vector<uint8_t> scratch(AdaptiveFilterScratchBytes(ULONG(rows.rowBytes())));
        FilterRowsAdaptively(rows.data(), ULONG(rows.rowBytes()), rows.height(), scratch.data());
    } else {
        FilterRowsUp(rows.data(), ULONG(rows.rowBytes()), rows.height());
    }
    const size_t bound = libdeflate_zlib_compress_bound(compressor, rows.size());
    png.bytes.reset(new (std::nothrow) uint8_t[Framing + bound]);
    if (!png.bytes) {
        *failure = "out of memory";
        return png;
    }
    uint8_t *at = png.bytes.get();
    std::memcpy(at, PngSignature, sizeof PngSignature);
    at += sizeof PngSignature;
    WriteBigEndian32(at + 8, rows.width());
    WriteBigEndian32(at + 12, rows.height());
    const uint8_t depthAndType[5] = {8, 6, 0, 0, 0};  // 8 bits, RGBA, deflate, filtered per row, not interlaced
    std::memcpy(at + 16, depthAndType, sizeof depthAndType);
    at = CloseChunk(at, "IHDR", 13);
    const size_t deflated = libdeflate_zlib_compress(compressor, rows.data(), rows.size(), at + 8, bound);
    if (deflated == 0) {
        *failure = "the picture could not be compressed";
        png.bytes.reset();
        return png;
    }
    at = CloseChunk(at, "IDAT", deflated);
    at = CloseChunk(at, "IEND", 0);
    png.size = size_t(at - png.bytes.get());
    return png;
}

}  // namespace emblem
