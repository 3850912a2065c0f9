// The resampler against Pillow's LANCZOS on the same pictures: the same
// fixed-point steps, so the same bytes; where one differs, the mean and
// largest difference of each channel say how far. The same picture in
// ARGB order makes the same pixels.
#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

#include "tests/support/platform_test.h"
#include "tests/support/written_icns.h"
#include "codecs/resample.h"

namespace {

using icns::Bytes;

Bytes Resized(const Bytes &pixels, uint32_t width, uint32_t height, uint32_t toWidth, uint32_t toHeight, ULONG alphaAt)
{
    Bytes out(size_t(toWidth) * toHeight * 4);
    std::vector<double> scratch(ResizeScratchBytes(width, height, toWidth, toHeight) / sizeof(double) + 1);
    ResizePixels(pixels.data(), width, height, out.data(), toWidth, toHeight, alphaAt, scratch.data());
    return out;
}

TEST(ResampleTest, AsPillowsLanczosMakesThem)
{
    if (std::system("/usr/bin/python3 -c 'import PIL' 2>/dev/null") != 0)
        GTEST_SKIP() << "Pillow (Debian's python3-pil) is not installed";
    testing_support::TempDir dir;
    const struct {
        uint32_t width, height, toWidth, toHeight;
    } cases[] = {{1024, 1024, 512, 512}, {1024, 1024, 16, 16}, {512, 512, 48, 48}, {300, 200, 128, 128},
                 {64, 64, 128, 128}, {1024, 1024, 1000, 1000}, {200, 100, 200, 50}, {100, 200, 50, 200}};
    unsigned seed = 1;
    for (const auto &c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height) + " to " + std::to_string(c.toWidth) + "x" +
                     std::to_string(c.toHeight));
        const Bytes argb = testing_support::IconPixels(c.width, c.height, seed++);
        const Bytes rgba = testing_support::ArgbToRgba(argb);
        const std::string in = dir.Write("in.rgba", rgba), out = dir.Path("out.rgba");
        const std::string command = "/usr/bin/python3 " TESTS_DIR "/peers/resize_with_pillow.py " + in + " " +
                                    std::to_string(c.width) + " " + std::to_string(c.height) + " " +
                                    std::to_string(c.toWidth) + " " + std::to_string(c.toHeight) + " " + out;
        ASSERT_EQ(std::system(command.c_str()), 0);
        const Bytes pillow = testing_support::ReadFileBytes(out);
        const Bytes ours = Resized(rgba, c.width, c.height, c.toWidth, c.toHeight, 3);
        EXPECT_EQ(testing_support::ArgbToRgba(Resized(argb, c.width, c.height, c.toWidth, c.toHeight, 0)), ours);
        ASSERT_EQ(ours.size(), pillow.size());
        for (int channel = 0; channel < 4; channel++) {
            double sum = 0;
            int largest = 0;
            for (size_t i = channel; i < ours.size(); i += 4) {
                const int d = std::abs(int(ours[i]) - int(pillow[i]));
                sum += d;
                largest = std::max(largest, d);
            }
            EXPECT_EQ(largest, 0) << "channel " << channel << ": mean difference " << sum / double(ours.size() / 4);
        }
    }
}

}  // namespace
