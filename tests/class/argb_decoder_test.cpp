// "ARGB" and four run-length planes, alpha first, in the small newer kinds.
#include <gtest/gtest.h>

#include "format/emblem_attributes.h"
#include "tests/support/picture_reader.h"
#include "tests/support/platform_test.h"

namespace {

using icns::Bytes;
using icns::Writer;
using testing_support::CountLive;
using testing_support::NothingAlive;
using testing_support::ReadPicture;

class ArgbDecoderTest : public testing_support::PlatformTest {};

TEST_F(ArgbDecoderTest, EachKindComesOutAsItsPlanesSay)
{
    for (auto [type, side] : {std::pair{"ic04", 16}, std::pair{"icsb", 18}, std::pair{"ic05", 32}}) {
        SCOPED_TRACE(type);
        Bytes argb;
        for (int i = 0; i < side * side; i++)
            argb.insert(argb.end(), {uint8_t(i % 251), uint8_t(i / side * 5), uint8_t(i % side * 7), uint8_t(i % 3 * 100)});
        testing_support::Picture picture =
            ReadPicture(*program, Write("argb.icns", Writer().Element(type, icns::EncodeArgbPayload(argb)).Build()));
        ASSERT_NE(picture.object, nullptr) << picture.code;
        EXPECT_EQ(picture.payloadFormat, EMBLEMPF_Argb);
        EXPECT_EQ(picture.header.bmh_Masking, mskHasAlpha);
        for (size_t i = 0; i < size_t(side) * side; i++) {
            ASSERT_EQ(picture.rgba[4 * i], argb[4 * i + 1]) << i;
            ASSERT_EQ(picture.rgba[4 * i + 3], argb[4 * i]) << i;
        }
    }
}

TEST_F(ArgbDecoderTest, PlanesCutShortAreRefused)
{
    const Bytes whole = icns::EncodeArgbPayload(Bytes(16 * 16 * 4, 0x33));
    for (size_t keep : {size_t(4), size_t(6), whole.size() - 1}) {
        SCOPED_TRACE(keep);
        const Bytes cut(whole.begin(), whole.begin() + long(keep));
        EXPECT_EQ(ReadPicture(*program, Write("cut.icns", Writer().Element("ic04", cut).Build())).code,
                  LONG(DTERROR_INVALID_DATA));
        EXPECT_EQ(CountLive(), NothingAlive);
    }
}

}  // namespace
