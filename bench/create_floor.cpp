// The least each way of making an icns file must do, on one thread, for
// bench/create-peers.sh to time emblem create against:
//   create_floor check FILE.png...   each PNG's chunks walked and their CRCs
//                                    checked, its image data inflated once:
//                                    what storing given PNGs costs
//   create_floor from MASTER.png     the master decoded, the profile's sizes
//                                    below it resized from it, the PNG ones
//                                    encoded once each by the writer's
//                                    encoder (adaptive filters, level 9)
//   create_floor smallest FILE.png...  each distinct picture decoded and
//                                    encoded once as --smallest encodes it
//                                    (each filter strategy tried at level 9,
//                                    the fewest bytes' by zopfli and at
//                                    level 12, the fewer kept)
// No checks beyond what keeps it from crashing on the bench's own files.
#include <libdeflate.h>
#include <spng.h>
#include <zopfli/zopfli.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "codecs/png_filters.h"
#include "codecs/resample.h"
#include "format/big_endian.h"
#include "tests/support/icns_walk.h"

namespace {

using Bytes = std::vector<uint8_t>;

Bytes ReadAll(const char *path)
{
    Bytes bytes;
    if (FILE *file = std::fopen(path, "rb")) {
        uint8_t block[65536];
        for (size_t got; (got = std::fread(block, 1, sizeof block, file)) > 0;)
            bytes.insert(bytes.end(), block, block + got);
        std::fclose(file);
    }
    return bytes;
}

// The chunks' CRCs and one inflate of the image data: FALSE when either fails.
bool Check(const Bytes &png, libdeflate_decompressor *inflater)
{
    if (png.size() < 33)
        return false;
    const uint32_t width = ReadBigEndian32(&png[16]), height = ReadBigEndian32(&png[20]);
    Bytes stream;
    for (const icns::Piece &chunk : icns::WalkPngChunks(png.data(), png.size())) {
        if (libdeflate_crc32(0, &png[chunk.at + 4], 4 + chunk.length) != ReadBigEndian32(&png[chunk.data + chunk.length]))
            return false;
        if (chunk.type == "IDAT")
            stream.insert(stream.end(), png.begin() + long(chunk.data), png.begin() + long(chunk.data + chunk.length));
    }
    Bytes rows((1 + size_t(width) * 4) * height);
    size_t made = 0;
    return libdeflate_zlib_decompress(inflater, stream.data(), stream.size(), rows.data(), rows.size(), &made) ==
               LIBDEFLATE_SUCCESS && made == rows.size();
}

Bytes Decode(const Bytes &png, uint32_t *width, uint32_t *height)
{
    spng_ctx *ctx = spng_ctx_new(0);
    spng_set_png_buffer(ctx, png.data(), png.size());
    spng_ihdr ihdr = {};
    spng_get_ihdr(ctx, &ihdr);
    size_t size = 0;
    spng_decoded_image_size(ctx, SPNG_FMT_RGBA8, &size);
    Bytes rgba(size);
    spng_decode_image(ctx, rgba.data(), size, SPNG_FMT_RGBA8, SPNG_DECODE_TRNS);
    spng_ctx_free(ctx);
    *width = ihdr.width;
    *height = ihdr.height;
    return rgba;
}

// The filtered rows, their strategy the five filters' one (0-4) or the
// adaptive choice (5).
Bytes FilteredRows(const Bytes &rgba, uint32_t width, uint32_t height, int strategy)
{
    const uint32_t rowBytes = 1 + width * 4;
    Bytes rows(size_t(rowBytes) * height), scratch(AdaptiveFilterScratchBytes(rowBytes));
    for (uint32_t y = 0; y < height; y++)
        std::memcpy(&rows[size_t(y) * rowBytes + 1], &rgba[size_t(y) * width * 4], width * 4);
    if (strategy == 5)
        FilterRowsAdaptively(rows.data(), rowBytes, height, scratch.data());
    else
        FilterRowsBy(UBYTE(strategy), rows.data(), rowBytes, height, scratch.data());
    return rows;
}

size_t Encode(const Bytes &rgba, uint32_t width, uint32_t height, int strategy, libdeflate_compressor *compressor,
              Bytes *out)
{
    const Bytes rows = FilteredRows(rgba, width, height, strategy);
    out->resize(libdeflate_zlib_compress_bound(compressor, rows.size()));
    return libdeflate_zlib_compress(compressor, rows.data(), rows.size(), out->data(), out->size());
}

// Deflated as the stand-in's strongest level does it: the fewer bytes of
// zopfli's and libdeflate's level 12.
size_t EncodeOptimally(const Bytes &rgba, uint32_t width, uint32_t height, int strategy,
                       libdeflate_compressor *twelve, Bytes *out)
{
    const Bytes rows = FilteredRows(rgba, width, height, strategy);
    out->resize(libdeflate_zlib_compress_bound(twelve, rows.size()));
    const size_t byTwelve = libdeflate_zlib_compress(twelve, rows.data(), rows.size(), out->data(), out->size());
    ZopfliOptions options;
    ZopfliInitOptions(&options);
    options.numiterations = rows.size() < 200000 ? 15 : 5;
    unsigned char *made = nullptr;
    size_t madeLength = 0;
    ZopfliCompress(&options, ZOPFLI_FORMAT_ZLIB, rows.data(), rows.size(), &made, &madeLength);
    std::free(made);
    return madeLength < byTwelve ? madeLength : byTwelve;
}

int Smallest(int count, char **paths)
{
    libdeflate_compressor *trial = libdeflate_alloc_compressor(9), *twelve = libdeflate_alloc_compressor(12);
    std::map<Bytes, bool> seen;
    size_t total = 0;
    Bytes out;
    for (int i = 0; i < count; i++) {
        uint32_t width = 0, height = 0;
        const Bytes rgba = Decode(ReadAll(paths[i]), &width, &height);
        if (!seen.emplace(rgba, true).second)
            continue;
        int best = 5;
        size_t fewest = SIZE_MAX;
        for (int strategy = 0; strategy <= 5; strategy++) {
            const size_t made = Encode(rgba, width, height, strategy, trial, &out);
            if (made < fewest)
                best = strategy, fewest = made;
        }
        total += EncodeOptimally(rgba, width, height, best, twelve, &out);
    }
    libdeflate_free_compressor(trial);
    libdeflate_free_compressor(twelve);
    std::printf("%zu\n", total);
    return 0;
}

int From(const char *path)
{
    uint32_t width = 0, height = 0;
    const Bytes rgba = Decode(ReadAll(path), &width, &height);
    // The default profile's sizes below 1024, and which are PNG elements.
    const struct {
        uint32_t side;
        bool png;
    } sizes[] = {{16, false}, {32, true}, {48, false}, {64, true}, {128, true}, {256, true}, {512, true}};
    std::vector<Bytes> made, scratch;
    for (const auto &size : sizes) {
        made.emplace_back(size_t(size.side) * size.side * 4);
        scratch.emplace_back(ResizeScratchBytes(width, height, size.side, size.side) + 8);
        ResizeBegin(width, height, made.back().data(), size.side, size.side, 3, scratch.back().data());
    }
    Bytes premultiplied(size_t(width) * 4);
    for (uint32_t y = 0; y < height; y++) {
        PremultiplyRow(&rgba[size_t(y) * width * 4], width, 3, premultiplied.data());
        for (Bytes &work : scratch)
            ResizeTakeRow(premultiplied.data(), work.data());
    }
    libdeflate_compressor *compressor = libdeflate_alloc_compressor(9);
    size_t total = 0;
    Bytes out;
    for (size_t i = 0; i < made.size(); i++)
        if (sizes[i].png)
            total += Encode(made[i], sizes[i].side, sizes[i].side, 5, compressor, &out);
    libdeflate_free_compressor(compressor);
    std::printf("%zu\n", total);
    return 0;
}

}  // namespace

int main(int argc, char **argv)
{
    const std::string mode = argc > 2 ? argv[1] : "";
    if (mode == "check") {
        libdeflate_decompressor *inflater = libdeflate_alloc_decompressor();
        int failed = 0;
        for (int i = 2; i < argc; i++)
            failed += !Check(ReadAll(argv[i]), inflater);
        libdeflate_free_decompressor(inflater);
        return failed ? 1 : 0;
    }
    if (mode == "from")
        return From(argv[2]);
    if (mode == "smallest")
        return Smallest(argc - 2, argv + 2);
    std::fprintf(stderr, "usage: create_floor check|from|smallest FILE.png...\n");
    return 2;
}
