/*
 * Checks that PaletteOf maps 2, 16 and 256 colours to their tables and any other count tried to
 * null.
 */
#include <gtest/gtest.h>

#include "codecs/palettes.h"

namespace {

TEST(Palettes, OneForEachCountOfTheClassicKinds)
{
    EXPECT_EQ(PaletteOf(2), MonoPalette);
    EXPECT_EQ(PaletteOf(16), Mac16Palette);
    EXPECT_EQ(PaletteOf(256), Mac256Palette.data());
    for (ULONG count : {0u, 1u, 4u, 8u, 255u, 257u})
        EXPECT_EQ(PaletteOf(count), nullptr) << count;
    // White first and black last in every one.
    for (ULONG count : {2u, 16u, 256u}) {
        const ColorRegister *palette = PaletteOf(count);
        // The AND is 0xFF only if all three are, and the OR is 0 only if all three are.
        EXPECT_EQ(palette[0].red & palette[0].green & palette[0].blue, 0xFF);
        EXPECT_EQ(palette[count - 1].red | palette[count - 1].green | palette[count - 1].blue, 0);
    }
}

}  // namespace
