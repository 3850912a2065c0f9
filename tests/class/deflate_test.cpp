// The deflate the class carries: its strongest level, and every level's
// blocks taken from AllocVec and given back, also when memory runs out in
// the middle of an optimal parse.
#include <gtest/gtest.h>

#include "class/deflate.h"
#include "standin/faults.h"
#include "tests/support/platform_test.h"

namespace {

using testing_support::CountLive;
using testing_support::NothingAlive;

class DeflateTest : public testing_support::PlatformTest {
protected:
    void SetUp() override
    {
        PlatformTest::SetUp();
        InitDeflate(program->IExec);
        for (int i = 0; i < 4000; i++)
            text.push_back(uint8_t("an icon of many sizes "[i % 22] + i / 997));
        uint32_t state = 1;
        for (int i = 0; i < 4000; i++)
            noise.push_back(uint8_t((state = state * 1103515245u + 12345u) >> 24));
    }

    icns::Bytes Compress(DeflateCompressor *compressor, const icns::Bytes &in)
    {
        icns::Bytes out(ZlibCompressBound(compressor, ULONG(in.size())));
        out.resize(ZlibCompress(compressor, in.data(), ULONG(in.size()), out.data(), ULONG(out.size())));
        return out;
    }

    icns::Bytes text, noise;
};

// Smaller than level 12's where there is something to find, never larger,
// whole, and refused when it does not fit, as at every level.
TEST_F(DeflateTest, TheStrongestLevelMakesFewerBytes)
{
    EXPECT_EQ(AllocDeflateCompressor(0), nullptr);
    EXPECT_EQ(AllocDeflateCompressor(14), nullptr);
    DeflateCompressor *strongest = AllocDeflateCompressor(13), *twelve = AllocDeflateCompressor(12);
    DeflateDecompressor *decompressor = AllocDeflateDecompressor();
    for (const icns::Bytes *in : {&text, &noise}) {
        SCOPED_TRACE(in == &text ? "text" : "noise");
        icns::Bytes out = Compress(strongest, *in);
        ASSERT_FALSE(out.empty());
        const size_t byTwelve = Compress(twelve, *in).size();
        if (in == &text)
            EXPECT_LT(out.size(), byTwelve);
        else
            EXPECT_LE(out.size(), byTwelve);
        icns::Bytes back(in->size());
        ULONG used = 0;
        EXPECT_TRUE(ZlibDecompress(decompressor, out.data(), ULONG(out.size()), back.data(), ULONG(back.size()), &used));
        EXPECT_EQ(used, out.size());
        EXPECT_EQ(back, *in);
        EXPECT_EQ(ZlibInflatedLength(decompressor, out.data(), ULONG(out.size()), back.data(), ULONG(back.size())),
                  LONG(in->size()));
        EXPECT_EQ(ZlibCompress(strongest, in->data(), ULONG(in->size()), out.data(), ULONG(out.size() - 1)), 0u);
    }
    FreeDeflateDecompressor(decompressor);
    FreeDeflateCompressor(twelve);
    FreeDeflateCompressor(strongest);
    EXPECT_EQ(CountLive(), NothingAlive);
}

// Each block of a compressor or of the parse refused in turn: the level
// fails whole and nothing stays behind, until it makes the same stream.
TEST_F(DeflateTest, MemoryRunningOutAtAnyBlockLeavesNothing)
{
    for (LONG level : {1, 9, 13}) {
        SCOPED_TRACE("level " + std::to_string(level));
        DeflateCompressor *compressor = AllocDeflateCompressor(level);
        const icns::Bytes whole = Compress(compressor, text);
        FreeDeflateCompressor(compressor);
        for (unsigned k = 1;; k++) {
            standin::FailAllocation(standin::Allocation::AllocVec, k);
            compressor = AllocDeflateCompressor(level);
            const icns::Bytes made = compressor ? Compress(compressor, text) : icns::Bytes();
            standin::ClearFaults();
            FreeDeflateCompressor(compressor);
            ASSERT_EQ(CountLive(), NothingAlive) << "block " << k;
            if (!made.empty()) {
                EXPECT_EQ(made, whole);
                EXPECT_GT(k, 1u);
                break;
            }
        }
    }
}

}  // namespace
