#include <gtest/gtest.h>

#include "class/decoders.h"
#include "tests/support/classic_icon_fixtures.h"
#include "tests/support/picture_reader.h"
#include "tests/support/platform_test.h"
#include "tests/support/wired_class.h"

namespace {

using icns::Bytes;
using icns::Writer;
using testing_support::CountLive;
using testing_support::NothingAlive;
using testing_support::PlatformTest;
using testing_support::ReadPicture;

class IndexedIconTest : public PlatformTest {};

TEST_F(IndexedIconTest, EveryKindLoadsWithItsPaletteAndThePartnersMask)
{
    for (const classic::Kind &kind : classic::IndexedKinds) {
        for (bool partnerFirst : {false, true}) {
            SCOPED_TRACE(std::string(kind.type) + (partnerFirst ? ", partner first" : ", partner after"));
            const classic::Drawing drawing = classic::Draw(kind, 7);
            Writer writer;
            if (partnerFirst)
                writer.Element(kind.partner, classic::PartnerPayload(kind, drawing));
            writer.Element(kind.type, classic::Payload(kind, drawing));
            if (!partnerFirst)
                writer.Element(kind.partner, classic::PartnerPayload(kind, drawing));
            const std::string path = Write("indexed.icns", writer.Build());
            testing_support::Picture picture = ReadPicture(*program, path, partnerFirst ? 1 : 0);
            ASSERT_NE(picture.object, nullptr) << picture.code;
            EXPECT_EQ(picture.header.bmh_Width, kind.width);
            EXPECT_EQ(picture.header.bmh_Height, kind.height);
            EXPECT_EQ(picture.header.bmh_Depth, 8);
            EXPECT_EQ(picture.header.bmh_Masking, mskHasMask);
            EXPECT_EQ(picture.numColors, 1u << kind.bits);
            EXPECT_EQ(picture.state.sourceMode, PMODE_V43);
            EXPECT_EQ(picture.state.pixelFormat, PBPAFMT_LUT8);
            EXPECT_EQ(picture.state.pixelWrites, 1u);
            EXPECT_EQ(picture.rgba, classic::ExpectedRgba(kind, drawing, true));
        }
    }
}

TEST_F(IndexedIconTest, TheHighNibbleIsTheLeftPixel)
{
    Bytes payload(512, 0x00);
    payload[0] = 0x1F;
    const std::string path = Write("nibbles.icns", Writer().Element("icl4", payload).Build());
    testing_support::Picture picture = ReadPicture(*program, path);
    ASSERT_EQ(picture.rgba.size(), 32u * 32 * 4);
    EXPECT_EQ(picture.rgba[0], Mac16Palette[1].red);
    EXPECT_EQ(picture.rgba[1], Mac16Palette[1].green);
    EXPECT_EQ(picture.rgba[2], Mac16Palette[1].blue);
    EXPECT_EQ(picture.rgba[4], 0);  // colour 15: black
    EXPECT_EQ(picture.rgba[8], 0xFF);  // colour 0: white
}

TEST_F(IndexedIconTest, WithoutAPartnerThePictureHasNoMask)
{
    const classic::Kind &kind = classic::IndexedKinds[4];  // icm4
    const classic::Drawing drawing = classic::Draw(kind, 8);
    // Another size's one-bit element is no partner.
    const std::string path =
        Write("alone.icns", Writer().Element(kind.type, classic::Payload(kind, drawing)).Element("ics#", Bytes(64, 0xFF)).Build());
    testing_support::Picture picture = ReadPicture(*program, path);
    ASSERT_NE(picture.object, nullptr);
    EXPECT_EQ(picture.header.bmh_Masking, mskNone);
    EXPECT_FALSE(picture.state.hasMask);
    EXPECT_EQ(picture.rgba, classic::ExpectedRgba(kind, drawing, false));
}

TEST_F(IndexedIconTest, Failures)
{
    const classic::Kind &kind = classic::IndexedKinds[0];  // icl4 with ICN#
    const classic::Drawing drawing = classic::Draw(kind, 9);
    const Bytes payload = classic::Payload(kind, drawing);
    const Bytes partner = classic::PartnerPayload(kind, drawing);

    for (long delta : {-1L, 1L}) {
        Bytes wrong = payload;
        wrong.resize(size_t(long(wrong.size()) + delta));
        EXPECT_EQ(ReadPicture(*program, Write("wrong.icns", Writer().Element(kind.type, wrong).Build())).code,
                  LONG(DTERROR_INVALID_DATA));
    }

    // The partner's mask plane runs past the end of the file.
    const Bytes cutPartner(partner.begin(), partner.begin() + 128 + 50);
    const std::string cut = Write("cut.icns", Writer().Element(kind.type, payload).Header("ICN#", 264).Raw(cutPartner).Build());
    EXPECT_EQ(ReadPicture(*program, cut).code, LONG(DTERROR_NOT_ENOUGH_DATA));
    EXPECT_EQ(CountLive(), NothingAlive);

    // A partner too short for its mask plane, followed by other elements:
    // the mask is never taken from the bytes after it.
    const Bytes shortPartner(partner.begin(), partner.begin() + 200);
    const std::string mended =
        Write("short.icns", Writer().Element(kind.type, payload).Element("ICN#", shortPartner).Element("abcd", Bytes(100, 0xFF)).Build());
    EXPECT_EQ(ReadPicture(*program, mended).code, LONG(DTERROR_INVALID_DATA));
    EXPECT_EQ(CountLive(), NothingAlive);

    const std::string good = Write("good.icns", Writer().Element(kind.type, payload).Element("ICN#", partner).Build());
    // A refusal without a number still fails the load.
    for (auto [number, expected] : {std::pair{4242L, 4242L}, std::pair{0L, long(ERROR_NO_FREE_STORE)}}) {
        standin::ClearFaults();
        standin::RefuseAttributes(LONG(number));
        EXPECT_EQ(ReadPicture(*program, good).code, expected);
        EXPECT_EQ(standin::AllocationsMade(standin::Allocation::AllocVec), 1u) << "only the payload was allocated";
    }
    standin::ClearFaults();

    standin::FailAllocation(standin::Allocation::AllocVec, 2);  // the index buffer, after the payload
    EXPECT_EQ(ReadPicture(*program, good).code, LONG(ERROR_NO_FREE_STORE));
    standin::FailAllocation(standin::Allocation::AllocRaster, 1);
    EXPECT_EQ(ReadPicture(*program, good).code, LONG(ERROR_NO_FREE_STORE));

    // By site: the partner search's skip over the picture, the skip of the
    // partner's picture plane, the mask plane itself.
    Writer sites;
    sites.Element(kind.type, payload).Element("ICN#", partner);
    const int64_t partnerAt = sites.Offsets()[1];
    struct {
        const char *site;
        bool isRead;
        int64_t offset;
        LONG code;
    } cases[] = {
        {"the skip of the partner's picture plane", false, partnerAt + 8 + 128, 6001},
        {"the mask plane", true, partnerAt + 8 + 128 + 5, 6002},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.site);
        standin::ClearFaults();
        c.isRead ? standin::FailReadAt(c.offset, c.code) : standin::FailSeekTo(c.offset, c.code);
        EXPECT_EQ(ReadPicture(*program, good).code, c.code);
        EXPECT_EQ(CountLive(), NothingAlive);
    }
    // A partner search whose seek or read fails fails the picture: it
    // cannot tell whether the file has a mask.
    for (bool isRead : {false, true}) {
        standin::ClearFaults();
        isRead ? standin::FailReadAt(partnerAt, 6004) : standin::FailSeekTo(partnerAt, 6003);
        testing_support::Picture failed = ReadPicture(*program, good);
        EXPECT_EQ(failed.object, nullptr);
        EXPECT_EQ(failed.code, isRead ? 6004 : 6003);
        EXPECT_EQ(CountLive(), NothingAlive);
    }
}

}  // namespace

namespace {

class IndexedDecoderTest : public testing_support::PlatformTest {};

// Called directly, so that the object can be looked at after a refusal.
TEST_F(IndexedDecoderTest, AWrongLengthIsRefusedBeforeAnythingIsSet)
{
    testing_support::WiredClass wired(*program);
    BitMapHeader *header = nullptr;
    Object *o = wired.NewPicture(Write("x.icns", Writer().Build()), 32, 32, &header);
    Bytes payload(1023, 0);
    ElementInfo info = testing_support::ElementWithPayload(MAKE_ID('i', 'c', 'l', '8'), payload.data(), ULONG(payload.size()));
    EXPECT_EQ(DecodeIndexed(&wired.cl, o, BNULL, header, &info), DTERROR_INVALID_DATA);
    EXPECT_EQ(info.ei_Data, payload.data()) << "the payload stays with the driver";
    const standin::PictureState state = standin::PictureStateOf(o);
    EXPECT_EQ(state.sourceMode, PMODE_V42);
    EXPECT_EQ(state.numColors, 0u);
    IPTR width = 7;
    program->IDataTypes->GetDTAttrs(o, DTA_NominalHoriz, &width, TAG_DONE);
    EXPECT_EQ(width, 0u);
    program->IIntuition->DisposeObject(o);
}

}  // namespace
