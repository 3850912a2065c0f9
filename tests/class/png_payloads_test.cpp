// PNG payloads through the class's deflate: a picture encoded to a PNG every
// strict reader decodes to its pixels, and the checks that decide whether a
// PNG is stored as it is.
#include <gtest/gtest.h>

#include "class/png_payloads.h"
#include "standin/faults.h"
#include "tests/support/platform_test.h"
#include "tests/support/strict_png.h"
#include "tests/support/wired_class.h"
#include "tests/support/written_icns.h"

namespace {

using icns::Bytes;
using icns::PngChunk;
using testing_support::CountLive;
using testing_support::NothingAlive;

class PngPayloadsTest : public testing_support::PlatformTest {
protected:
    void SetUp() override
    {
        PlatformTest::SetUp();
        wired = std::make_unique<testing_support::WiredClass>(*program);
    }
    void TearDown() override
    {
        wired.reset();
        PlatformTest::TearDown();
    }

    // The PNG, its element header left out; empty when it was refused.
    Bytes Encode(const Bytes &argb, ULONG side, LONG level, LONG trialLevel)
    {
        DeflateCompressor *compressor = AllocDeflateCompressor(level);
        DeflateCompressor *trial = trialLevel ? AllocDeflateCompressor(trialLevel) : nullptr;
        UBYTE *element = nullptr;
        ULONG length = 0;
        Bytes png;
        if (compressor && (trial || !trialLevel) &&
            EncodePngElement(&wired->base, compressor, trial, argb.data(), side, side, nullptr, 0, &element, &length) == 0)
            png.assign(element + 8, element + length);
        program->IExec->FreeVec(element);
        FreeDeflateCompressor(trial);
        FreeDeflateCompressor(compressor);
        return png;
    }
    bool Holds(const Bytes &png, const Bytes &argb, ULONG side)
    {
        return PngHoldsPicture(&wired->base, png.data(), ULONG(png.size()), argb.data(), side, side);
    }
    bool Whole(const Bytes &png, ULONG side)
    {
        return PngIsWhole(&wired->base, png.data(), ULONG(png.size()), side, side);
    }

    std::unique_ptr<testing_support::WiredClass> wired;
};

// The rows of a PNG of side x side, filtered by none, then changed.
Bytes WithRows(const Bytes &png, ULONG side, size_t rows, UBYTE filter)
{
    std::vector<PngChunk> chunks = icns::SplitPng(png);
    Bytes raw(rows * (1 + side * 4), 0x55);
    for (size_t y = 0; y < rows; y++)
        raw[y * (1 + side * 4)] = y == 1 ? filter : 0;
    chunks[1].data = icns::ZlibStream(raw);
    return icns::JoinPng(chunks);
}

TEST_F(PngPayloadsTest, APictureEncodesToAStrictPngOfItsPixels)
{
    const ULONG side = 48;
    const Bytes argb = testing_support::IconPixels(side, side, 11);
    const Bytes plain = Encode(argb, side, PngDeflateLevel, 0);
    const Bytes smallest = Encode(argb, side, PngSmallestLevel, PngTrialLevel);
    for (const Bytes *png : {&plain, &smallest}) {
        uint32_t width = 0, height = 0;
        std::string why;
        EXPECT_EQ(testing_support::DecodePngStrictly(png->data(), png->size(), &width, &height, &why),
                  testing_support::ArgbToRgba(argb))
            << why;
        EXPECT_EQ(width, side);
        EXPECT_TRUE(Holds(*png, argb, side));
        EXPECT_TRUE(Whole(*png, side));
    }
    EXPECT_LT(smallest.size(), plain.size());
    EXPECT_EQ(CountLive(), NothingAlive);
}

TEST_F(PngPayloadsTest, OnlyAWholePngOfTheRulesIsStored)
{
    const ULONG side = 16;
    const Bytes argb = testing_support::IconPixels(side, side, 12);
    Bytes other = argb;
    other[5] ^= 1;
    const Bytes png = icns::EncodePngFromArgb(int(side), int(side), argb);
    EXPECT_TRUE(Holds(png, argb, side));
    EXPECT_FALSE(Holds(png, other, side)) << "not the picture's pixels";

    std::vector<PngChunk> small = icns::SplitPng(icns::EncodePngFromArgb(256, 256, testing_support::IconPixels(256, 256, 1)));
    Bytes &stream = small[1].data;
    stream[0] = 0x18;  // a window of 512 bytes, the rows being 256 KiB
    stream[1] = uint8_t((stream[1] & 0xE0) + (31 - (0x18 << 8 | (stream[1] & 0xE0)) % 31) % 31);
    std::vector<PngChunk> palette = icns::SplitPng(png);
    palette.insert(palette.begin() + 1, PngChunk{"PLTE", Bytes(4, 1), {}, {}});
    const struct {
        const char *what;
        Bytes png;
        ULONG side;
        bool whole;
    } cases[] = {
        {"as made", png, side, true},
        {"another size asked for", png, side + 1, false},
        {"cut short", Bytes(png.begin(), png.end() - 13), side, false},
        {"a chunk against the rules", icns::JoinPng(palette), side, false},
        {"a window shorter than the rows", icns::JoinPng(small), 256, false},
        {"rows of a filter PNG has not", WithRows(png, side, side, 5), side, false},
        {"a row too few", WithRows(png, side, side - 1, 0), side, false},
        {"a row too many", WithRows(png, side, side + 1, 0), side, false},
        {"rows of every filter PNG has", WithRows(png, side, side, 4), side, true},
    };
    for (const auto &c : cases)
        EXPECT_EQ(bool(Whole(c.png, c.side)), c.whole) << c.what;
    EXPECT_EQ(CountLive(), NothingAlive);
}

TEST_F(PngPayloadsTest, ShortMemoryMeansNotStoredAndLeavesNothing)
{
    const ULONG side = 16;
    const Bytes argb = testing_support::IconPixels(side, side, 13);
    const Bytes png = icns::EncodePngFromArgb(int(side), int(side), argb);
    for (unsigned k : {1u, 2u}) {
        SCOPED_TRACE(k);
        standin::FailAllocation(standin::Allocation::AllocVec, k);
        EXPECT_FALSE(Whole(png, side));
        standin::ClearFaults();
        standin::FailAllocation(standin::Allocation::AllocVec, k);
        EXPECT_FALSE(Holds(png, argb, side));
        standin::ClearFaults();
        standin::FailAllocation(standin::Allocation::AllocVec, k);
        EXPECT_EQ(Encode(argb, side, PngDeflateLevel, 0), Bytes());
        standin::ClearFaults();
        EXPECT_EQ(CountLive(), NothingAlive);
    }
}

}  // namespace
