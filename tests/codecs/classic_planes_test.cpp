#include <gtest/gtest.h>

#include <vector>

#include "codecs/classic_planes.h"
#include "codecs/palettes.h"

namespace {

TEST(ClassicPlanes, TheNearestColourAndTheMask)
{
    const uint8_t argb[] = {0xFF, 0xFA, 0xFA, 0xFA, 0xFF, 0x12, 0x00, 0x00, 0xFF, 0x80, 0x80, 0x80, 0x7F, 0x00, 0x00, 0x00};
    UBYTE indexes[4];
    MapToPalette(argb, 4, Mac256Palette.data(), 256, indexes);
    EXPECT_EQ(indexes[0], 0) << "near white is white";
    EXPECT_EQ(indexes[1], 224) << "a dark red to the ramp's 11 00 00";
    EXPECT_EQ(indexes[2], 249) << "mid grey to the ramp's 88 88 88";
    EXPECT_EQ(indexes[3], 0) << "a pixel the mask hides is white";
    MapToPalette(argb, 4, Mac16Palette, 16, indexes);
    EXPECT_EQ(indexes[2], 13) << "80 80 80 is the 16 colours' own grey";
    // In black and white, grey falls to the nearer end.
    const uint8_t grey[] = {0xFF, 0x80, 0x80, 0x80, 0xFF, 0x7F, 0x7F, 0x7F};
    MapToPalette(grey, 2, MonoPalette, 2, indexes);
    EXPECT_EQ(indexes[0], 0);
    EXPECT_EQ(indexes[1], 1);
    EXPECT_EQ(ColourDistance(MonoPalette[0], MonoPalette[1]), ColourDistance(MonoPalette[1], MonoPalette[0]));
    EXPECT_EQ(ColourDistance(Mac16Palette[3], Mac16Palette[3]), 0u);
}

// The first value in the high bit (or nibble), the mask's threshold at 0x80.
TEST(ClassicPlanes, PlanesAndNibblesPackTheFirstValueHigh)
{
    const UBYTE values[16] = {1, 0, 0, 0, 0, 0, 0, 7, 0, 0, 0, 0, 0, 0, 0, 0};
    UBYTE plane[2];
    PackBitPlane(values, 16, plane);
    EXPECT_EQ(plane[0], 0x81);
    EXPECT_EQ(plane[1], 0x00);

    UBYTE argb[8 * 4] = {};
    const UBYTE alphas[8] = {0x00, 0x7F, 0x80, 0xFF, 0x01, 0xFE, 0x80, 0x00};
    for (int i = 0; i < 8; i++)
        argb[i * 4] = alphas[i];
    UBYTE mask = 0;
    PackMaskPlane(argb, 8, &mask);
    EXPECT_EQ(mask, 0x36);
    UBYTE taken[8];
    TakeAlpha(argb, 8, taken);
    EXPECT_EQ(std::vector<UBYTE>(taken, taken + 8), std::vector<UBYTE>(alphas, alphas + 8));

    const UBYTE indexes[4] = {0x1, 0xF, 0x0, 0xA};
    UBYTE nibbles[2];
    PackNibbles(indexes, 4, nibbles);
    EXPECT_EQ(nibbles[0], 0x1F);
    EXPECT_EQ(nibbles[1], 0x0A);
}

}  // namespace
