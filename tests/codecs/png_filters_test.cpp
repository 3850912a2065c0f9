// PNG's row filters: whatever the writer chose for each row, unfiltering
// gives the rows back; each filter's own loop against PNG's definition.
#include <gtest/gtest.h>

#include <cstdlib>
#include <random>
#include <vector>

#include "codecs/png_filters.h"

namespace {

using Bytes = std::vector<UBYTE>;

// A row filtered by PNG's definition, byte by byte.
UBYTE Predict(UBYTE filter, int left, int up, int corner)
{
    // The arguments are ints so that left + up keeps its ninth bit: 200 and 100 average to 150.
    // For filter 4 the neighbour nearest to p wins, with ties going to left, then up. With left
    // 10, up 20 and corner 15, p is 15 and the corner is taken.
    const int p = left + up - corner, pa = std::abs(p - left), pb = std::abs(p - up), pc = std::abs(p - corner);
    switch (filter) {
    case 1: return UBYTE(left);
    case 2: return UBYTE(up);
    case 3: return UBYTE((left + up) / 2);
    case 4: return UBYTE(pa <= pb && pa <= pc ? left : pb <= pc ? up : corner);
    default: return 0;
    }
}

TEST(PngFilters, UnfilteringGivesTheRowsBack)
{
    // A row is one filter byte and 37 pixels of four bytes, 149 in all.
    const ULONG width = 37, height = 11, rowBytes = 1 + width * 4;
    std::mt19937 random(5);
    Bytes pixels(size_t(rowBytes) * height);
    // Odd rows are noise and even rows a smooth ramp. Byte 0 of each row is left for the filter
    // number.
    for (ULONG y = 0; y < height; y++)
        for (ULONG i = 1; i < rowBytes; i++)
            pixels[y * rowBytes + i] = UBYTE(y % 2 ? random() : i * 3 + y);

    // Every filter on every row, as PNG defines them.
    for (UBYTE filter = 0; filter < 5; filter++) {
        SCOPED_TRACE(int(filter));
        Bytes filtered = pixels;
        for (ULONG y = 0; y < height; y++) {
            filtered[y * rowBytes] = filter;
            for (ULONG i = 1; i < rowBytes; i++) {
                // The left neighbour is the same channel one pixel back, four bytes. Bytes 1 to 4
                // have none, nor has row 0 anything above, and those neighbours count as 0.
                const int left = i > 4 ? pixels[y * rowBytes + i - 4] : 0, up = y ? pixels[(y - 1) * rowBytes + i] : 0;
                const int corner = y && i > 4 ? pixels[(y - 1) * rowBytes + i - 4] : 0;
                // Predictions come from the unfiltered picture, and the difference wraps at 256,
                // which the reader's addition undoes.
                filtered[y * rowBytes + i] = UBYTE(pixels[y * rowBytes + i] - Predict(filter, left, up, corner));
            }
        }
        ASSERT_TRUE(UnfilterRows(filtered.data(), rowBytes, height));
        for (ULONG y = 0; y < height; y++)
            for (ULONG i = 1; i < rowBytes; i++)
                ASSERT_EQ(filtered[y * rowBytes + i], pixels[y * rowBytes + i]) << y << " " << i;
    }
    // The writer's own choices.
    for (bool adaptive : {false, true}) {
        Bytes filtered = pixels;
        Bytes scratch(AdaptiveFilterScratchBytes(rowBytes));
        if (adaptive)
            FilterRowsAdaptively(filtered.data(), rowBytes, height, scratch.data());
        else
            FilterRowsUp(filtered.data(), rowBytes, height);
        ASSERT_TRUE(UnfilterRows(filtered.data(), rowBytes, height));
        // The filter bytes differ with the writer's choice, so they are zeroed on both sides and
        // only the pixels are compared.
        for (ULONG y = 0; y < height; y++)
            filtered[y * rowBytes] = 0;
        Bytes expected = pixels;
        for (ULONG y = 0; y < height; y++)
            expected[y * rowBytes] = 0;
        EXPECT_EQ(filtered, expected) << (adaptive ? "adaptive" : "up");
    }
    Bytes unknown = pixels;
    // 5 is the first number past the five filters, placed in the fourth row so that the refusal
    // must come from within the picture.
    unknown[rowBytes * 3] = 5;
    EXPECT_FALSE(UnfilterRows(unknown.data(), rowBytes, height));
}

}  // namespace
