// The stand-in's own services where the system relies on a detail of them.
#include <gtest/gtest.h>

#include <cstring>

#include "standin/services.h"
#include "tests/support/platform_test.h"

namespace {

using testing_support::PlatformTest;

class ServicesTest : public PlatformTest {};

TEST_F(ServicesTest, FilePartPointsIntoTheSameString)
{
    struct {
        const char *path, *part;
    } cases[] = {{"Work:Icons/sub/icon.icns", "icon.icns"}, {"Work:icon", "icon"}, {"icon", "icon"}, {"dir/", ""},
                 {"vol:", ""}, {"", ""}, {"/tmp/a.icns", "a.icns"}};
    for (const auto &c : cases) {
        STRPTR part = program->IDOS->FilePart(c.path);
        EXPECT_STREQ(part, c.part);
        EXPECT_TRUE(part >= c.path && part <= c.path + std::strlen(c.path));
    }
}

TEST_F(ServicesTest, TagListsFollowMoreIgnoreAndSkip)
{
    TagItem tail[] = {{DTA_Name, 3}, {TAG_DONE, 0}};
    TagItem list[] = {{TAG_IGNORE, 0}, {TAG_SKIP, 1}, {DTA_Name, 1}, {DTA_Handle, 2}, {TAG_MORE, TagValue(tail)}};
    EXPECT_EQ(program->IUtility->GetTagData(DTA_Handle, 9, list), 2u);
    EXPECT_EQ(program->IUtility->GetTagData(DTA_Name, 9, list), 3u) << "the skipped item is not seen";
    EXPECT_EQ(program->IUtility->GetTagData(DTA_ObjName, 9, list), 9u);
    EXPECT_EQ(program->IUtility->GetTagData(DTA_Name, 9, nullptr), 9u);
}

TEST_F(ServicesTest, MemoryIsFinite)
{
    standin::BootOptions small;
    small.memorySize = 1000;
    Reboot(small);
    APTR a = program->IExec->AllocVec(600, MEMF_ANY);
    EXPECT_NE(a, nullptr);
    EXPECT_EQ(program->IExec->AllocVec(401, MEMF_ANY), nullptr);
    APTR b = program->IExec->AllocVec(400, MEMF_CLEAR);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(static_cast<UBYTE *>(b)[399], 0);
    program->IExec->FreeVec(a);
    program->IExec->FreeVec(b);
    program->IExec->FreeVec(nullptr);
}

// Booted without the tests' rig, as the command boots it: no failure can be
// armed and no library call is recorded, so nothing grows with the work.
TEST_F(ServicesTest, WithoutTheTestRigNothingIsInjectedOrRecorded)
{
    standin::BootOptions plain;
    plain.testRig = false;
    Reboot(plain);
    EXPECT_TRUE(standin::Journal().empty());
    const std::string path = Write("bytes", icns::Bytes(16, 7));
    standin::FailRead(1, 4242);
    standin::FailAllocation(standin::Allocation::AllocVec, 1);
    BPTR fh = program->IDOS->Open(path.c_str(), MODE_OLDFILE);
    UBYTE buffer[16];
    EXPECT_EQ(program->IDOS->Read(fh, buffer, sizeof buffer), 16);
    APTR block = program->IExec->AllocVec(8, MEMF_ANY);
    EXPECT_NE(block, nullptr);
    program->IExec->FreeVec(block);
    program->IDOS->Close(fh);
    EXPECT_TRUE(standin::Journal().empty());
    standin::ClearFaults();
    Reboot(standin::BootOptions());
}

TEST_F(ServicesTest, BitMapRowsArePaddedToSixteenBytes)
{
    for (ULONG width : {1u, 16u, 32u, 48u, 128u, 129u}) {
        BitMap *bitmap = program->IGraphics->AllocBitMap(width, 3, 1, 0, nullptr);
        ASSERT_NE(bitmap, nullptr);
        EXPECT_EQ(bitmap->BytesPerRow % 16, 0);
        EXPECT_GE(bitmap->BytesPerRow, (width + 7) / 8);
        if (width <= 48) {  // the one-bit icon sizes: rows longer than the picture's, so that forgetting it shows
            EXPECT_GT(bitmap->BytesPerRow, (width + 7) / 8);
        }
        program->IGraphics->FreeBitMap(bitmap);
    }
    program->IGraphics->FreeBitMap(nullptr);
}

TEST_F(ServicesTest, SeeksPastTheEndSucceedAndTheNextReadGivesNothing)
{
    const std::string path = Write("f", icns::Bytes(10, 1));
    BPTR fh = program->IDOS->Open(path.c_str(), MODE_OLDFILE);
    UBYTE buffer[4];
    EXPECT_NE(program->IDOS->ChangeFilePosition(fh, 0xFFFFFFF7ll, OFFSET_CURRENT), 0);
    EXPECT_EQ(program->IDOS->GetFilePosition(fh), 0xFFFFFFF7ll);
    EXPECT_EQ(program->IDOS->GetFileSize(fh), 10);
    program->IDOS->SetIoErr(55);
    EXPECT_EQ(program->IDOS->Read(fh, buffer, 4), 0);
    EXPECT_EQ(program->IDOS->IoErr(), 55) << "success leaves the secondary error alone";
    EXPECT_EQ(program->IDOS->ChangeFilePosition(fh, -20, OFFSET_BEGINNING), 0);
    EXPECT_EQ(program->IDOS->IoErr(), LONG(ERROR_SEEK_ERROR));
    program->IDOS->Close(fh);
    EXPECT_EQ(program->IDOS->Open(dir.Path("").c_str(), MODE_OLDFILE), BNULL);
    EXPECT_EQ(program->IDOS->IoErr(), LONG(ERROR_OBJECT_WRONG_TYPE));
}

TEST_F(ServicesTest, ThePictureClassRefusesRectanglesOutsideThePicture)
{
    Object *o = program->IIntuition->NewObject(nullptr, "picture.datatype", DTA_Name, "none", DTA_SourceType, DTST_RAM,
                                               PDTA_SourceMode, PMODE_V43, TAG_DONE);
    BitMapHeader *header = nullptr;
    program->IDataTypes->GetDTAttrs(o, PDTA_BitMapHeader, &header, TAG_DONE);
    EXPECT_EQ(header->bmh_Width | header->bmh_Height | header->bmh_Depth | header->bmh_Masking, 0);
    header->bmh_Width = 4;
    header->bmh_Height = 2;
    UBYTE pixels[4 * 2 * 4] = {};
    struct {
        ULONG left, top, width, height;
        IPTR taken;
    } cases[] = {{0, 0, 4, 2, 1}, {1, 0, 4, 2, 0}, {0, 1, 4, 2, 0}, {0, 0, 5, 1, 0}, {0, 0, 0, 2, 0}, {3, 1, 1, 1, 1},
                 {0xFFFFFFFF, 0, 2, 1, 0}};
    for (const auto &c : cases) {
        pdtBlitPixelArray blit = {PDTM_WRITEPIXELARRAY, pixels, PBPAFMT_ARGB, 16, c.left, c.top, c.width, c.height};
        EXPECT_EQ(program->IIntuition->IDoMethodA(o, &blit), c.taken) << c.left << " " << c.top << " " << c.width;
    }
    program->IIntuition->DisposeObject(o);
}

// "png.datatype": PNG files and memory by their signature; the class itself
// refuses what is not PNG, what is cut short and what is damaged.
TEST_F(ServicesTest, ThePngDataTypeDecodesPngAndRefusesTheRest)
{
    icns::Bytes argb;
    for (int i = 0; i < 64; i++)
        argb.insert(argb.end(), {uint8_t(i * 4), uint8_t(i), 0x20, uint8_t(255 - i)});
    const icns::Bytes png = icns::EncodePngFromArgb(8, 8, argb);
    Object *o = program->IDataTypes->NewDTObject(Write("a.png", png).c_str(), DTA_GroupID, GID_PICTURE, TAG_DONE);
    ASSERT_NE(o, nullptr) << program->IDOS->IoErr();
    BitMapHeader *header = nullptr;
    program->IDataTypes->GetDTAttrs(o, PDTA_BitMapHeader, &header, TAG_DONE);
    EXPECT_EQ(header->bmh_Width, 8);
    EXPECT_EQ(header->bmh_Masking, mskHasAlpha);
    icns::Bytes back(argb.size());
    pdtBlitPixelArray read = {PDTM_READPIXELARRAY, back.data(), PBPAFMT_ARGB, 32, 0, 0, 8, 8};
    EXPECT_NE(program->IIntuition->IDoMethodA(o, &read), 0u);
    EXPECT_EQ(back, argb);
    program->IDataTypes->DisposeDTObject(o);

    Library *library = program->IExec->OpenLibrary("datatypes/png.datatype", 0);
    auto main = reinterpret_cast<DTClassIFace *>(program->IExec->GetInterface(library, "main", 1, nullptr));
    Class *cl = main->ObtainEngine();
    icns::Bytes corrupt = png;
    corrupt[40] ^= 0x10;
    struct {
        const char *what;
        icns::Bytes bytes;
        LONG code;
    } cases[] = {
        {"not PNG", icns::Bytes(100, 'x'), ERROR_OBJECT_WRONG_TYPE},
        {"cut short", icns::Bytes(png.begin(), png.end() - 20), DTERROR_NOT_ENOUGH_DATA},
        {"damaged", corrupt, DTERROR_INVALID_DATA},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(program->IIntuition->NewObject(cl, nullptr, DTA_Name, Write("b.png", c.bytes).c_str(), DTA_SourceType,
                                                 DTST_FILE, TAG_DONE),
                  nullptr);
        EXPECT_EQ(program->IDOS->IoErr(), c.code);
    }
    program->IExec->DropInterface(main);
    program->IExec->CloseLibrary(library);
}

}  // namespace
