#include "tools/emblem/png_encoder.h"

#include <libdeflate.h>

#include <vector>

#include "codecs/png_filters.h"
#include "format/png_framing.h"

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

ULONG Crc32(ULONG crc, const UBYTE *data, ULONG length)
{
    return ULONG(libdeflate_crc32(crc, data, length));
}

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
    png.bytes.reset(new (std::nothrow) uint8_t[PngFramingBytes + bound]);
    if (!png.bytes) {
        *failure = "out of memory";
        return png;
    }
    uint8_t *stream = BeginRgba8Png(png.bytes.get(), rows.width(), rows.height(), Crc32);
    const size_t deflated = libdeflate_zlib_compress(compressor, rows.data(), rows.size(), stream, bound);
    if (deflated == 0) {
        *failure = "the picture could not be compressed";
        png.bytes.reset();
        return png;
    }
    png.size = size_t(EndRgba8Png(stream, ULONG(deflated), Crc32) - png.bytes.get());
    return png;
}

}  // namespace emblem
