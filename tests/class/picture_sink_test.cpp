/*
 * Checks which palettes SetPalette installs in a picture object and that the two colour arrays
 * agree with each other. Install calls it directly on a new object and brings back copies of the
 * results, which the tests compare with the codec tables or, for unsupported counts, expect to be
 * empty.
 */
#include <gtest/gtest.h>

#include "class/picture_sink.h"
#include "codecs/palettes.h"
#include "tests/support/platform_test.h"
#include "tests/support/wired_class.h"

namespace {

using testing_support::PlatformTest;
using testing_support::WiredClass;

class PaletteTest : public PlatformTest {
protected:
    struct Installed {
        IPTR numColors = 0;
        std::vector<ColorRegister> colours;
        std::vector<ULONG> cregs;
    };

    // Copies the arrays into vectors before the object is disposed of, because the pointers that
    // GetDTAttrs hands out are into the object's own data.
    Installed Install(ULONG count)
    {
        WiredClass wired(*program);
        const std::string path = Write("p.icns", icns::Writer().Build());
        Object *o = wired.NewPicture(path);
        SetPalette(&wired.cl, o, count);
        Installed installed;
        ColorRegister *colours = nullptr;
        ULONG *cregs = nullptr;
        program->IDataTypes->GetDTAttrs(o, PDTA_NumColors, &installed.numColors, TAG_DONE);
        // GetDTAttrs returns how many attributes it filled in, so the arrays are read only when
        // both pointers arrived.
        if (program->IDataTypes->GetDTAttrs(o, PDTA_ColorRegisters, &colours, PDTA_CRegs, &cregs, TAG_DONE) == 2) {
            installed.colours.assign(colours, colours + installed.numColors);
            installed.cregs.assign(cregs, cregs + 3 * installed.numColors);
        }
        program->IIntuition->DisposeObject(o);
        return installed;
    }
};

TEST_F(PaletteTest, InstallsExactlyTheTable)
{
    struct {
        ULONG count;
        const ColorRegister *table;
    } cases[] = {{2, MonoPalette}, {16, Mac16Palette}, {256, Mac256Palette.data()}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.count);
        // The object's arrays hold exactly count colours, so a write past
        // them is caught by the sanitizer build.
        Installed installed = Install(c.count);
        ASSERT_EQ(installed.numColors, c.count);
        ASSERT_EQ(installed.colours.size(), c.count);
        for (ULONG i = 0; i < c.count; i++) {
            EXPECT_EQ(installed.colours[i].red, c.table[i].red);
            EXPECT_EQ(installed.colours[i].green, c.table[i].green);
            EXPECT_EQ(installed.colours[i].blue, c.table[i].blue);
            // Multiplying by 0x01010101 repeats the byte in all four places of the 32-bit value:
            // 0xC0 becomes 0xC0C0C0C0.
            EXPECT_EQ(installed.cregs[3 * i], c.table[i].red * 0x01010101u);
            EXPECT_EQ(installed.cregs[3 * i + 1], c.table[i].green * 0x01010101u);
            EXPECT_EQ(installed.cregs[3 * i + 2], c.table[i].blue * 0x01010101u);
        }
        EXPECT_EQ(installed.cregs.front(), 0xFFFFFFFFu) << "colour 0 is white";
        EXPECT_EQ(installed.cregs.back(), 0u) << "the last colour is black";
    }
    // Three values per colour put the red of colour 12 at index 36.
    EXPECT_EQ(Install(16).cregs[3 * 12], 0xC0C0C0C0u);
}

TEST_F(PaletteTest, OtherCountsSetNothing)
{
    // Includes the neighbours of the supported counts, such as 15 and 17 around 16, so a count is
    // neither rounded nor clamped to a table.
    for (ULONG count : {0u, 1u, 4u, 8u, 15u, 17u, 255u, 257u}) {
        SCOPED_TRACE(count);
        Installed installed = Install(count);
        EXPECT_EQ(installed.numColors, 0u);
        EXPECT_TRUE(installed.colours.empty());
    }
}

}  // namespace
