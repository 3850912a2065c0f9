// The command's PNG writer: what it writes decodes to what it was given.
#include <gtest/gtest.h>

#include <random>

#include "tests/support/strict_png.h"
#include "tools/emblem/png_check.h"
#include "tools/emblem/png_encoder.h"

namespace {

using Bytes = std::vector<uint8_t>;

// What a strict reader decodes the file to, as 8-bit RGBA; empty when it
// refuses it.
Bytes Decode(const emblem::PngFile &png, uint32_t *width, uint32_t *height)
{
    std::string why;
    const Bytes rgba = testing_support::DecodePngStrictly(png.bytes.get(), png.size, width, height, &why);
    EXPECT_EQ(why, "");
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
            EXPECT_TRUE(emblem::IsWholeRgba8Png({png.bytes.get(), png.size}, size.width, size.height));
        }
}

}  // namespace
