// A written picture's size and pixels: a PNG given alone that the PNG
// datatype cannot decode, or whose header gives no size, is refused with
// its cause, whether an element or the fill needs its pixels, and nothing
// is left alive.
#include <gtest/gtest.h>

#include "standin/faults.h"
#include "tests/support/writer_test.h"

namespace {

using icns::Bytes;

using PicturePixelsTest = testing_support::WriterTest;

TEST_F(PicturePixelsTest, APngAloneThatCannotBeDecodedIsRefused)
{
    const Bytes png = icns::EncodePngFromArgb(256, 256, testing_support::IconPixels(256, 256, 3));
    Bytes cut(png.begin(), png.begin() + long(png.size() / 2));
    Bytes badCrc = png;
    badCrc[png.size() - 20] ^= 1;
    const Bytes notPng(100, 'x');
    Bytes noSides = png;
    noSides[16] = noSides[17] = noSides[18] = noSides[19] = 0;
    const struct {
        const char *what;
        Bytes png;
    } cases[] = {
        {"cut in half", cut}, {"a byte of its data changed", badCrc}, {"no PNG", notPng}, {"a width of 0", noSides}};
    for (const auto &c : cases) {
        for (const bool fill : {false, true}) {
            SCOPED_TRACE(std::string(c.what) + (fill ? ", a source to fill from" : ""));
            const Saved saved = SaveList({Alone(c.png)}, {{EMBLEMW_Fill, fill}});
            EXPECT_EQ(saved.result, 0u);
            EXPECT_EQ(saved.cause, ULONG(EMBLEMWC_PngUndecodable));
            EXPECT_NE(saved.code, 0);
            EXPECT_TRUE(saved.file.empty());
            EXPECT_EQ(testing_support::CountLive(), testing_support::NothingAlive);
        }
    }
}

}  // namespace
