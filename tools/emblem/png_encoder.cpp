#include "tools/emblem/png_encoder.h"

#include <libdeflate.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "format/big_endian.h"
#include "format/payload_format.h"

namespace emblem {
namespace {

enum Filter : uint8_t { None = 0, Sub = 1, Up = 2, Average = 3, Paeth = 4 };
const size_t Bpp = 4;

// Every byte of a minus the same byte of b, eight at a time, no carry
// crossing from one byte into the next.
inline uint64_t SubtractBytes(uint64_t a, uint64_t b)
{
    const uint64_t high = 0x8080808080808080u;
    return ((a | high) - (b & ~high)) ^ ((a ^ ~b) & high);
}

// row -= above, byte by byte, a word at a time.
void FilterUp(uint8_t *row, const uint8_t *above, size_t length)
{
    size_t i = 0;
    for (; i + 8 <= length; i += 8) {
        uint64_t a, b;
        std::memcpy(&a, row + i, 8);
        std::memcpy(&b, above + i, 8);
        a = SubtractBytes(a, b);
        std::memcpy(row + i, &a, 8);
    }
    for (; i < length; i++)
        row[i] = uint8_t(row[i] - above[i]);
}

uint8_t PaethPredictor(int a, int b, int c)
{
    const int p = a + b - c, pa = std::abs(p - a), pb = std::abs(p - b), pc = std::abs(p - c);
    return uint8_t(pa <= pb && pa <= pc ? a : pb <= pc ? b : c);
}

// One row under filter, into out; above is all zeros for the first row.
void ApplyFilter(Filter filter, const uint8_t *row, const uint8_t *above, size_t length, uint8_t *out)
{
    for (size_t i = 0; i < length; i++) {
        const int left = i >= Bpp ? row[i - Bpp] : 0, up = above[i], corner = i >= Bpp ? above[i - Bpp] : 0;
        int predicted = 0;
        switch (filter) {
        case None: break;
        case Sub: predicted = left; break;
        case Up: predicted = up; break;
        case Average: predicted = (left + up) / 2; break;
        case Paeth: predicted = PaethPredictor(left, up, corner); break;
        }
        out[i] = uint8_t(row[i] - predicted);
    }
}

// The usual heuristic: the filter whose bytes, taken as signed, sum
// smallest in magnitude.
size_t Cost(const uint8_t *bytes, size_t length)
{
    size_t sum = 0;
    for (size_t i = 0; i < length; i++)
        sum += size_t(std::abs(int(int8_t(bytes[i]))));
    return sum;
}

// Bottom row first, so that the row above is still unfiltered when a row
// is filtered against it.
void FilterRows(PngRows &rows, bool everyFilter)
{
    const size_t length = rows.rowBytes() - 1;
    const std::vector<uint8_t> zeros(everyFilter ? length : 0);
    std::vector<uint8_t> trial(everyFilter ? 5 * length : 0);
    for (uint32_t y = rows.height(); y-- > 0;) {
        uint8_t *row = rows.data() + y * rows.rowBytes();
        const uint8_t *above = y ? row - rows.rowBytes() + 1 : nullptr;
        if (!everyFilter) {
            row[0] = above ? Up : None;
            if (above)
                FilterUp(row + 1, above, length);
            continue;
        }
        size_t best = 0, bestCost = SIZE_MAX;
        for (size_t f = 0; f < 5; f++) {
            ApplyFilter(Filter(f), row + 1, above ? above : zeros.data(), length, &trial[f * length]);
            const size_t cost = Cost(&trial[f * length], length);
            if (cost < bestCost)
                best = f, bestCost = cost;
        }
        row[0] = uint8_t(best);
        std::memcpy(row + 1, &trial[best * length], length);
    }
}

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
    FilterRows(rows, smallest);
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
