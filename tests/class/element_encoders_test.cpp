// Each coding's payload made from ARGB pixels, read back by the decoders'
// own routines where there are any, and a refused block leaving nothing.
#include <gtest/gtest.h>

#include <cstring>

#include "class/element_encoders.h"
#include "codecs/channels.h"
#include "codecs/classic_planes.h"
#include "codecs/palettes.h"
#include "standin/faults.h"
#include "tests/support/platform_test.h"
#include "tests/support/wired_class.h"
#include "tests/support/written_icns.h"

namespace {

using icns::Bytes;
using testing_support::CountLive;
using testing_support::NothingAlive;

class ElementEncodersTest : public testing_support::PlatformTest {
protected:
    // The payload, its header left out.
    Bytes Encode(UWORD coding, const Bytes &argb, ULONG side)
    {
        testing_support::WiredClass wired(*program);
        const EncodeRequest request = {coding, argb.data(), side, side};
        UBYTE *element = nullptr;
        ULONG length = 0;
        EXPECT_EQ(EncodeElement(&wired.base, &request, &element, &length), 0u);
        Bytes payload(element + 8, element + length);
        program->IExec->FreeVec(element);
        return payload;
    }
};

TEST_F(ElementEncodersTest, EachCodingReadsBackToThePicture)
{
    const ULONG side = 16, pixels = side * side;
    const Bytes argb = testing_support::IconPixels(side, side, 7);
    Bytes opaque = argb;
    for (size_t i = 0; i < opaque.size(); i += 4)
        opaque[i] = 0xFF;
    LONG missing = -1;

    Bytes back(argb.size(), 0xFF);
    const Bytes channels = Encode(CodeRunLength, argb, side);
    EXPECT_NE(channels.size(), 3 * pixels) << "never the length of raw RGB";
    EXPECT_EQ(UnpackPlanes(channels.data(), LONG(channels.size()), back.data(), LONG(pixels), 3, &missing), 0u);
    EXPECT_EQ(missing, 0);
    EXPECT_EQ(back, opaque);

    const Bytes withWord = Encode(CodeRunLengthWithWord, argb, side);
    ASSERT_GT(withWord.size(), 4u);
    EXPECT_EQ(Bytes(withWord.begin(), withWord.begin() + 4), Bytes(4, 0));
    EXPECT_EQ(Bytes(withWord.begin() + 4, withWord.end()), channels);

    const Bytes planes = Encode(CodeArgb, argb, side);
    ASSERT_GT(planes.size(), 4u);
    EXPECT_EQ(std::memcmp(planes.data(), "ARGB", 4), 0);
    std::fill(back.begin(), back.end(), 0);
    EXPECT_EQ(UnpackPlanes(planes.data() + 4, LONG(planes.size() - 4), back.data(), LONG(pixels), 4, &missing), 0u);
    EXPECT_EQ(missing, 0);
    EXPECT_EQ(back, argb);

    Bytes alpha(pixels), maskPlane(pixels / 8), indexes(pixels);
    TakeAlpha(argb.data(), pixels, alpha.data());
    EXPECT_EQ(Encode(CodeMask, argb, side), alpha);
    PackMaskPlane(argb.data(), pixels, maskPlane.data());
    const Bytes oneBit = Encode(CodeOneBit, argb, side);
    ASSERT_EQ(oneBit.size(), 2 * pixels / 8);
    EXPECT_EQ(Bytes(oneBit.begin() + pixels / 8, oneBit.end()), maskPlane) << "the mask follows the picture's plane";
    MapToPalette(argb.data(), pixels, Mac256Palette.data(), 256, indexes.data());
    EXPECT_EQ(Encode(CodeIndexed8, argb, side), indexes);
    const Bytes nibbles = Encode(CodeIndexed4, argb, side);
    ASSERT_EQ(nibbles.size(), pixels / 2);
    MapToPalette(argb.data(), pixels, Mac16Palette, 16, indexes.data());
    EXPECT_EQ(nibbles[0], UBYTE(indexes[0] << 4 | indexes[1]));
    EXPECT_EQ(CountLive(), NothingAlive);
}

TEST_F(ElementEncodersTest, ARefusedBlockIsOutOfMemoryAndLeavesNothing)
{
    const Bytes argb = testing_support::IconPixels(32, 32, 8);
    testing_support::WiredClass wired(*program);
    // The element's block, then the packer's or the palette's scratch.
    for (UWORD coding : {CodeRunLength, CodeArgb, CodeOneBit, CodeIndexed8})
        for (unsigned k : {1u, 2u}) {
            SCOPED_TRACE(testing::Message() << "coding " << coding << ", block " << k);
            const EncodeRequest request = {coding, argb.data(), 32, 32};
            UBYTE *element = nullptr;
            ULONG length = 0;
            standin::FailAllocation(standin::Allocation::AllocVec, k);
            EXPECT_EQ(EncodeElement(&wired.base, &request, &element, &length), ULONG(ERROR_NO_FREE_STORE));
            standin::ClearFaults();
            EXPECT_EQ(CountLive(), NothingAlive);
        }
}

}  // namespace
