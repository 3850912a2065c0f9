// PNG payloads, made with libspng's encoder in any colour type and depth.
#include <spng.h>
#include <zlib.h>
#include <stdexcept>
#include <utility>

#include "tests/support/icns_walk.h"
#include "tests/support/icns_writer.h"

namespace icns {

Bytes EncodePng(const PngImage &image)
{
    spng_ctx *ctx = spng_ctx_new(SPNG_CTX_ENCODER);
    spng_set_option(ctx, SPNG_ENCODE_TO_BUFFER, 1);
    spng_ihdr ihdr = {};
    ihdr.width = uint32_t(image.width);
    ihdr.height = uint32_t(image.height);
    ihdr.bit_depth = uint8_t(image.bitDepth);
    ihdr.color_type = uint8_t(image.colourType);
    int error = spng_set_ihdr(ctx, &ihdr);
    if (!error && !image.palette.empty()) {
        spng_plte plte = {};
        plte.n_entries = uint32_t(image.palette.size());
        for (size_t i = 0; i < image.palette.size(); i++)
            plte.entries[i] = {image.palette[i][0], image.palette[i][1], image.palette[i][2], 0};
        error = spng_set_plte(ctx, &plte);
    }
    if (!error && !image.transparency.empty()) {
        spng_trns trns = {};
        const Bytes &t = image.transparency;
        if (image.colourType == 3) {
            trns.n_type3_entries = uint32_t(t.size());
            for (size_t i = 0; i < t.size(); i++)
                trns.type3_alpha[i] = t[i];
        } else if (image.colourType == 0) {
            trns.gray = uint16_t(t[0] << 8 | t[1]);
        } else {
            trns.red = uint16_t(t[0] << 8 | t[1]);
            trns.green = uint16_t(t[2] << 8 | t[3]);
            trns.blue = uint16_t(t[4] << 8 | t[5]);
        }
        error = spng_set_trns(ctx, &trns);
    }
    // libspng takes 16-bit samples in the host's order.
    Bytes samples = image.samples;
    if (image.bitDepth == 16) {
        const uint16_t probe = 1;
        if (*reinterpret_cast<const uint8_t *>(&probe) == 1)
            for (size_t i = 0; i + 1 < samples.size(); i += 2)
                std::swap(samples[i], samples[i + 1]);
    }
    if (!error)
        error = spng_encode_image(ctx, samples.data(), samples.size(), SPNG_FMT_PNG, SPNG_ENCODE_FINALIZE);
    size_t size = 0;
    void *buffer = error ? nullptr : spng_get_png_buffer(ctx, &size, &error);
    spng_ctx_free(ctx);
    if (!buffer)
        throw std::runtime_error(std::string("PNG encoding failed: ") + spng_strerror(error));
    Bytes png(static_cast<uint8_t *>(buffer), static_cast<uint8_t *>(buffer) + size);
    free(buffer);
    return png;
}

std::vector<PngChunk> SplitPng(const Bytes &png)
{
    std::vector<PngChunk> chunks;
    for (const Piece &chunk : WalkPngChunks(png.data(), png.size()))
        chunks.push_back({chunk.type, Bytes(png.begin() + long(chunk.data), png.begin() + long(chunk.data + chunk.length)),
                          std::nullopt, std::nullopt});
    return chunks;
}

Bytes ZlibStream(const Bytes &bytes)
{
    uLongf size = compressBound(uLong(bytes.size()));
    Bytes out(size);
    if (compress2(out.data(), &size, bytes.data(), uLong(bytes.size()), 9) != Z_OK)
        throw std::runtime_error("zlib could not compress");
    out.resize(size);
    return out;
}

Bytes JoinPng(const std::vector<PngChunk> &chunks)
{
    Bytes png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    for (const PngChunk &chunk : chunks) {
        AppendBigEndian32(png, chunk.length.value_or(uint32_t(chunk.data.size())));
        const size_t start = png.size();
        png.insert(png.end(), chunk.type.begin(), chunk.type.end());
        png.insert(png.end(), chunk.data.begin(), chunk.data.end());
        AppendBigEndian32(png, chunk.crc.value_or(uint32_t(crc32(0, png.data() + start, uInt(png.size() - start)))));
    }
    return png;
}

Bytes EncodePngFromArgb(int width, int height, const Bytes &argb)
{
    PngImage image;
    image.width = width;
    image.height = height;
    image.samples.resize(argb.size());
    for (size_t i = 0; i < argb.size(); i += 4) {
        image.samples[i] = argb[i + 1];
        image.samples[i + 1] = argb[i + 2];
        image.samples[i + 2] = argb[i + 3];
        image.samples[i + 3] = argb[i];
    }
    return EncodePng(image);
}

}  // namespace icns
