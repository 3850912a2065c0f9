/*
 * Loads icon files holding 1-bit elements and checks what comes out of the picture class. Each
 * test draws an image and mask, packs them into a payload, writes an icon file and opens it,
 * through ReadPicture or directly through NewDTObject where raw bitmap memory matters. The failure
 * test plans faults before a load and clears them afterwards, because they would otherwise reach
 * the next load.
 */
#include <gtest/gtest.h>

#include "tests/support/classic_icon_fixtures.h"
#include "tests/support/picture_reader.h"
#include "tests/support/platform_test.h"

namespace {

using icns::Bytes;
using icns::Writer;
using testing_support::CountLive;
using testing_support::NothingAlive;
using testing_support::PlatformTest;
using testing_support::ReadPicture;

class MonoIconTest : public PlatformTest {};

TEST_F(MonoIconTest, EveryKindLoadsWithItsMaskAndTwoColours)
{
    for (const classic::Kind &kind : classic::MonoKinds) {
        SCOPED_TRACE(kind.type);
        const classic::Drawing drawing = classic::Draw(kind, 1);
        const std::string path = Write("mono.icns", Writer().Element(kind.type, classic::Payload(kind, drawing)).Build());
        testing_support::Picture picture = ReadPicture(*program, path);
        ASSERT_NE(picture.object, nullptr) << picture.code;
        EXPECT_EQ(picture.header.bmh_Width, kind.width);
        EXPECT_EQ(picture.header.bmh_Height, kind.height);
        EXPECT_EQ(picture.header.bmh_Depth, 1);
        EXPECT_EQ(picture.header.bmh_Masking, mskHasMask);
        EXPECT_EQ(picture.numColors, 2u);
        EXPECT_TRUE(picture.state.hasBitMap);
        EXPECT_TRUE(picture.state.hasMask);
        EXPECT_EQ(picture.rgba, classic::ExpectedRgba(kind, drawing, true));
    }
}

TEST_F(MonoIconTest, RowsGoToTheStartOfEachBitMapRow)
{
    const classic::Kind &kind = classic::MonoKinds[0];  // ICN#: 4-byte rows in a 16-byte BytesPerRow
    const classic::Drawing drawing = classic::Draw(kind, 2);
    const Bytes payload = classic::Payload(kind, drawing);
    const std::string path = Write("rows.icns", Writer().Element(kind.type, payload).Build());
    Object *o = program->IDataTypes->NewDTObject(path.c_str(), TAG_DONE);
    ASSERT_NE(o, nullptr);
    BitMap *bitmap = nullptr;
    PLANEPTR mask = nullptr;
    program->IDataTypes->GetDTAttrs(o, PDTA_BitMap, &bitmap, PDTA_MaskPlane, &mask, TAG_DONE);
    // The bitmap has to be wider than the 4 data bytes. With no padding the inner loop below would
    // run zero times, and the test would say nothing about the bytes past each row.
    ASSERT_GT(bitmap->BytesPerRow, 4);
    for (int y = 0; y < 32; y++) {
        const UBYTE *row = bitmap->Planes[0] + y * bitmap->BytesPerRow;
        EXPECT_TRUE(std::equal(row, row + 4, payload.begin() + 4 * y));
        for (int x = 4; x < bitmap->BytesPerRow; x++)
            EXPECT_EQ(row[x], 0x5A) << "bytes past the row stay as they were made";
    }
    // The payload is 32 rows of 4 image bytes, 128 in all, followed by 128 mask bytes. The mask
    // plane is compared in one piece, so its rows follow each other every 4 bytes, unlike the
    // padded rows of the bitmap.
    EXPECT_TRUE(std::equal(mask, mask + 128, payload.begin() + 128));
    // The bitmap and the mask plane were obtained from the object, so it goes only after the last
    // comparison.
    program->IDataTypes->DisposeDTObject(o);
}

TEST_F(MonoIconTest, Failures)
{
    const classic::Kind &kind = classic::MonoKinds[2];  // icm#: 48 bytes
    const classic::Drawing drawing = classic::Draw(kind, 3);
    Bytes payload = classic::Payload(kind, drawing);
    // Payloads of 47 and 49 bytes are both refused: the size has to match exactly, and a surplus
    // byte is not ignored.
    for (long delta : {-1L, 1L}) {
        Bytes wrong = payload;
        wrong.resize(size_t(long(wrong.size()) + delta));
        const std::string path = Write("wrong.icns", Writer().Element(kind.type, wrong).Build());
        EXPECT_EQ(ReadPicture(*program, path).code, LONG(DTERROR_INVALID_DATA));
    }
    const std::string path = Write("good.icns", Writer().Element(kind.type, payload).Build());
    // This kind hides the icon kind above, so the good file has to be written before the loop.
    for (standin::Allocation kind : {standin::Allocation::AllocBitMap, standin::Allocation::AllocRaster}) {
        standin::FailAllocation(kind, 1);
        EXPECT_EQ(ReadPicture(*program, path).code, LONG(ERROR_NO_FREE_STORE));
        EXPECT_EQ(CountLive(), NothingAlive);
    }
    // The object's refusal is the result; one without a number is 103.
    for (auto [number, expected] : {std::pair{4343L, 4343L}, std::pair{0L, long(ERROR_NO_FREE_STORE)}}) {
        // Drops the allocation faults of the loop above, so that only the refused attributes can
        // decide the result.
        standin::ClearFaults();
        standin::RefuseAttributes(LONG(number));
        EXPECT_EQ(ReadPicture(*program, path).code, expected);
        EXPECT_EQ(CountLive(), NothingAlive);
    }
    // The same file loads once the faults are gone, which shows that the errors above came from
    // the faults and not from the file.
    standin::ClearFaults();
    EXPECT_NE(ReadPicture(*program, path).object, nullptr);
}

}  // namespace
