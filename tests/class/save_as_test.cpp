// A Save As: an object the class loaded, saved with no pictures named,
// writes its file's whole icon again, whichever picture it holds.
#include <gtest/gtest.h>

#include "tests/support/writer_test.h"

namespace {

using icns::Bytes;
using testing_support::CountLive;
using testing_support::IconPixels;
using testing_support::NothingAlive;
using testing_support::ReadElements;
using testing_support::TypesOf;

class SaveAsTest : public testing_support::WriterTest {
protected:
    // Its elements after the file header, for a family element to nest.
    static Bytes Body(const icns::Writer &writer)
    {
        const Bytes file = writer.Build();
        return Bytes(file.begin() + 8, file.end());
    }

    void SetUp() override
    {
        WriterTest::SetUp();
        const Bytes dark = icns::EncodePngFromArgb(128, 128, IconPixels(128, 128, 9));
        plainPng = icns::EncodePngFromArgb(128, 128, IconPixels(128, 128, 3));
        path = Write("App.icns",
                     icns::Writer()
                         .Element("ICN#", Bytes(256, 0x5A))
                         .Element("il32", icns::EncodeChannels(IconPixels(32, 32, 1), false))
                         .Element("l8mk", Bytes(32 * 32, 0xFF))
                         .Element("icm#", Bytes(48, 0x33))
                         .Element("ic07", plainPng)
                         .Element("icnV", Bytes{0x42, 0x28, 0, 0})
                         .Element("name", Bytes{'A', 'p', 'p'})
                         .Element("slct", Body(icns::Writer().Element("ic07", dark)))
                         .Element(std::string("\xFD\xD9\x2F\xA8", 4), Body(icns::Writer().Element("ic07", dark)))
                         .Build());
    }

    Object *Load(ULONG picture, bool headerOnly = false)
    {
        Object *o = program->IDataTypes->NewDTObject(path.c_str(), PDTA_WhichPicture, picture, EMBLEMA_HeaderOnly,
                                                     headerOnly, TAG_DONE);
        EXPECT_NE(o, nullptr);
        return o;
    }

    std::string path;
    Bytes plainPng;
};

// The deepest picture of each size (il32 over ICN#), the dark family
// nested, the version and name kept; the selected family and the 16 x 12
// picture, which no element of the profile holds, left out and counted.
// The same file from every picture, a header-only one's too.
TEST_F(SaveAsTest, EveryPictureOfTheFileIsWrittenAgain)
{
    Bytes first;
    for (ULONG picture : {0u, 1u, 3u, 5u}) {
        for (bool headerOnly : {false, true}) {
            SCOPED_TRACE("picture " + std::to_string(picture) + (headerOnly ? ", header only" : ""));
            Object *o = Load(picture, headerOnly);
            const Saved saved = Save(o);
            program->IDataTypes->DisposeDTObject(o);
            ASSERT_EQ(saved.result, 1u) << saved.code;
            EXPECT_EQ(saved.leftOut, 2u);
            if (first.empty()) {
                first = saved.file;
                const auto elements = ReadElements(saved.file);
                EXPECT_EQ(TypesOf(elements), "TOC il32 l8mk it32 t8mk ic05 ic07 icnV name dark [it32 t8mk ic07]");
                EXPECT_EQ(elements[6].payload, plainPng) << "the PNG stored as it is";
            }
            EXPECT_EQ(saved.file, first);
        }
    }
    EXPECT_EQ(CountLive(), NothingAlive);
}

// Pictures named keep their meaning: the object's own and those alone.
TEST_F(SaveAsTest, PicturesNamedWriteThoseAlone)
{
    Object *o = Load(1);
    EmblemPicture alone[] = {{}};
    const Saved saved = Save(o, {{EMBLEMW_Pictures, TagValue(alone)}});
    program->IDataTypes->DisposeDTObject(o);
    ASSERT_EQ(saved.result, 1u) << saved.code;
    EXPECT_EQ(TypesOf(ReadElements(saved.file)), "TOC il32 l8mk ic05");
    EXPECT_EQ(saved.leftOut, 0u);
}

// Saved over its own file, which the platform empties before the class
// writes a byte: refused, never written with what is left, and nothing
// held. Memory refused at any block leaves nothing either: the save fails
// with no file, or (short of memory to check a PNG, which is then
// encoded) writes the icon whole.
TEST_F(SaveAsTest, AFileGoneOrMemoryShortIsRefused)
{
    Object *o = Load(4);
    const long blocks = standin::LiveCount(standin::Resource::Block);
    standin::ClearFaults();
    ASSERT_EQ(Save(o).result, 1u);
    const unsigned made = standin::AllocationsMade(standin::Allocation::AllocVec);
    for (unsigned k = 1; k <= made; k++) {
        SCOPED_TRACE("block " + std::to_string(k) + " refused");
        standin::FailAllocation(standin::Allocation::AllocVec, k);
        const Saved saved = Save(o);
        standin::ClearFaults();
        if (saved.result == 0) {
            EXPECT_EQ(saved.code, LONG(ERROR_NO_FREE_STORE));
            EXPECT_TRUE(saved.file.empty());
        } else {
            EXPECT_EQ(TypesOf(ReadElements(saved.file)), "TOC il32 l8mk it32 t8mk ic05 ic07 icnV name dark [it32 t8mk ic07]");
        }
        EXPECT_EQ(standin::LiveCount(standin::Resource::Block), blocks);
    }
    const Saved over = Save(o, {}, "App.icns");
    EXPECT_EQ(over.result, 0u);
    EXPECT_EQ(over.cause, EMBLEMWC_SourceGone);
    EXPECT_EQ(over.code, LONG(DTERROR_COULDNT_SAVE));
    program->IDataTypes->DisposeDTObject(o);
    EXPECT_EQ(CountLive(), NothingAlive);
}

}  // namespace

namespace {

// Of an it32 and an ic07 of one 128 x 128 picture, the ic07 is the icon:
// its PNG, colour profile and all, is written as it is.
TEST_F(SaveAsTest, OfTwoPicturesOfOneDepthThePngKeepsItsColours)
{
    const Bytes argb = IconPixels(128, 128, 3);
    std::vector<icns::PngChunk> chunks = icns::SplitPng(icns::EncodePngFromArgb(128, 128, argb));
    chunks.insert(chunks.begin() + 1, icns::PngChunk{"gAMA", Bytes{0, 0, 0xB1, 0x8F}, {}, {}});
    const Bytes png = icns::JoinPng(chunks);
    path = Write("Two.icns", icns::Writer()
                                 .Element("it32", icns::EncodeChannels(argb, true))
                                 .Element("t8mk", Bytes(128 * 128, 0xFF))
                                 .Element("ic07", png)
                                 .Build());
    Object *o = Load(0);
    const Saved saved = Save(o);
    program->IDataTypes->DisposeDTObject(o);
    ASSERT_EQ(saved.result, 1u) << saved.code;
    const auto elements = ReadElements(saved.file);
    ASSERT_EQ(TypesOf(elements), "TOC it32 t8mk ic07");
    EXPECT_EQ(elements[3].payload, png);
}

}  // namespace
