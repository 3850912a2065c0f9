// The command's PNG writer: what it writes decodes to what it was given.
#include <gtest/gtest.h>

#include <spng.h>

#include <random>

#include "tools/emblem/png_encoder.h"

namespace {

using Bytes = std::vector<uint8_t>;

// What libspng decodes the file to, as 8-bit RGBA; empty when it fails.
Bytes Decode(const emblem::PngFile &png, uint32_t *width, uint32_t *height)
{
    spng_ctx *ctx = spng_ctx_new(0);
    spng_set_crc_action(ctx, SPNG_CRC_ERROR, SPNG_CRC_ERROR);
    spng_set_png_buffer(ctx, png.bytes.get(), png.size);
    spng_ihdr ihdr = {};
    size_t size = 0;
    Bytes rgba;
    if (spng_get_ihdr(ctx, &ihdr) == 0 && spng_decoded_image_size(ctx, SPNG_FMT_RGBA8, &size) == 0) {
        rgba.resize(size);
        if (spng_decode_image(ctx, rgba.data(), size, SPNG_FMT_RGBA8, 0) != 0)
            rgba.clear();
    }
    spng_ctx_free(ctx);
    *width = ihdr.width;
    *height = ihdr.height;
    return rgba;
}

// Noise, smooth ramps and flat runs, so that every filter wins somewhere;
// odd widths leave a tail past the last whole word of a row.
TEST(PngEncoderTest, WhatIsWrittenDecodesToThePixelsGiven)
{
    const struct {
        uint32_t width, height;
    } sizes[] = {{1, 1}, {3, 5}, {64, 64}, {65, 64}, {300, 7}, {7, 300}};
    std::mt19937 random(7);
    for (const auto &size : sizes)
        for (bool smallest : {false, true}) {
            SCOPED_TRACE(std::to_string(size.width) + " x " + std::to_string(size.height) + (smallest ? " smallest" : ""));
            Bytes pixels(size_t(size.width) * size.height * 4);
            for (size_t i = 0; i < pixels.size(); i++) {
                const size_t x = i / 4 % size.width, y = i / 4 / size.width;
                pixels[i] = uint8_t(y % 3 == 0 ? random() : y % 3 == 1 ? x * 3 + y : 0x7F);
            }
            emblem::PngRows rows(size.width, size.height);
            for (uint32_t y = 0; y < size.height; y++)
                std::copy_n(pixels.begin() + long(y) * size.width * 4, size.width * 4, rows.pixels() + y * rows.rowBytes());
            std::string failure;
            const emblem::PngFile png = emblem::EncodePng(rows, smallest, &failure);
            ASSERT_EQ(failure, "");
            uint32_t width = 0, height = 0;
            EXPECT_TRUE(Decode(png, &width, &height) == pixels);
            EXPECT_EQ(width, size.width);
            EXPECT_EQ(height, size.height);
            EXPECT_TRUE(emblem::IsRgba8Png({png.bytes.get(), png.size}, size.width, size.height));
        }
}

TEST(PngEncoderTest, OnlyAnEightBitRgbaPngOfTheSizeIsOne)
{
    emblem::PngRows rows(4, 2);
    std::fill_n(rows.data(), rows.size(), 0x55);
    std::string failure;
    const emblem::PngFile png = emblem::EncodePng(rows, false, &failure);
    const Bytes good(png.bytes.get(), png.bytes.get() + png.size);
    struct {
        const char *what;
        size_t at;  // the byte changed, from the file's start
        uint8_t value;
        uint32_t width, height;
    } cases[] = {
        {"of another width", 0, 0x89, 5, 2},
        {"of another height", 0, 0x89, 4, 3},
        {"16 bits a sample", 24, 16, 4, 2},
        {"RGB without alpha", 25, 2, 4, 2},
        {"interlaced", 28, 1, 4, 2},
        {"no PNG signature", 1, 'Q', 4, 2},
        {"a first chunk that is no IHDR", 12, 'i', 4, 2},
    };
    EXPECT_TRUE(emblem::IsRgba8Png(good, 4, 2));
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        Bytes changed = good;
        changed[c.at] = c.value;
        EXPECT_FALSE(emblem::IsRgba8Png(changed, c.width, c.height));
    }
    EXPECT_FALSE(emblem::IsRgba8Png(Bytes(good.begin(), good.begin() + 20), 4, 2)) << "cut short";
}

}  // namespace
