#include <gtest/gtest.h>

#include <cstring>

#include "container/load.h"
#include "standin/services.h"
#include "tests/support/platform_test.h"
#include "tests/support/wired_class.h"

namespace {

using icns::Bytes;
using icns::Writer;
using testing_support::CountLive;
using testing_support::NothingAlive;
using testing_support::PlatformTest;
using testing_support::WiredClass;

const Bytes MonoPayload = Bytes(64, 0x0F);  // ics#: 16 x 16, two planes of 32 bytes

// Wraps one whole load, so that every test using it also checks for leaks, on the failing paths
// too.
class LoadTest : public PlatformTest {
protected:
    struct Outcome {
        ULONG code;
        BitMapHeader header;
        std::string name;
        ULONG count;
    };

    // Loads through LoadObject on a real picture object over the file, then
    // disposes of the object; nothing may be left alive.
    Outcome Load(const Bytes &file, TagItem *attrs = nullptr, const std::string &fileName = "icon.icns")
    {
        // The class must be set up before the picture object is made, and it also supplies the
        // class pointer that LoadObject takes.
        WiredClass wired(*program);
        const std::string path = Write(fileName, file);
        Object *o = wired.NewPicture(path);
        EXPECT_NE(o, nullptr);
        TagItem defaults[] = {{DTA_Name, TagValue(path.c_str())}, {TAG_DONE, 0}};
        Outcome outcome{};
        outcome.code = LoadObject(&wired.cl, o, attrs ? attrs : defaults);
        // Header and name belong to the object, so both are copied before it is disposed of. A
        // name that was never set becomes an empty string.
        outcome.header = *wired.HeaderOf(o);
        CONST_STRPTR name = nullptr;
        program->IDataTypes->GetDTAttrs(o, DTA_ObjName, &name, TAG_DONE);
        outcome.name = name ? name : "";
        program->IIntuition->DisposeObject(o);
        // Counted after the disposal, since the object itself is alive until then.
        EXPECT_EQ(CountLive(), NothingAlive);
        return outcome;
    }
};

TEST_F(LoadTest, NamesTheObjectAfterTheFilePart)
{
    const Bytes file = Writer().Element("ics#", MonoPayload).Build();
    EXPECT_EQ(Load(file).name, "icon.icns");

    // The object is opened on the real file, while this tag names another path. The name must
    // therefore come from the attributes, cut after the last slash.
    TagItem withDirectories[] = {{DTA_Name, TagValue("Work:Icons/sub/picture.icns")}, {TAG_DONE, 0}};
    EXPECT_EQ(Load(file, withDirectories).name, "picture.icns");

    // No name, and a name tag whose value is NULL, are both "Untitled".
    TagItem noName[] = {{TAG_DONE, 0}};
    TagItem nullName[] = {{DTA_Name, 0}, {TAG_DONE, 0}};
    for (TagItem *attrs : {noName, nullName}) {
        Outcome untitled = Load(file, attrs);
        EXPECT_EQ(untitled.code, 0u);
        EXPECT_EQ(untitled.name, "Untitled");
    }
}

TEST_F(LoadTest, PicksThePictureByIndexAndFillsTheHeader)
{
    // The mask element between the pictures takes no index, so picture 1 is the icm# and picture 2
    // the ich#. The latter needs two planes of 48 * 48 / 8 = 288 bytes, 576 in all.
    const Bytes file = Writer()
                           .Element("ics#", MonoPayload)
                           .Element("s8mk", Bytes(256, 0))
                           .Element("icm#", Bytes(48, 0))
                           .Element("ich#", Bytes(575, 0))  // one byte short: the decoder refuses it
                           .Build();
    struct {
        ULONG index;
        ULONG code;
        UWORD width, height;
    } cases[] = {{0, 0, 16, 16}, {1, 0, 16, 12}, {2, DTERROR_INVALID_DATA, 48, 48}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.index);
        TagItem attrs[] = {{PDTA_WhichPicture, c.index}, {TAG_DONE, 0}};
        Outcome outcome = Load(file, attrs);
        EXPECT_EQ(outcome.code, c.code);
        // Filled before the decoder runs, also when it fails.
        EXPECT_EQ(outcome.header.bmh_Width, c.width);
        EXPECT_EQ(outcome.header.bmh_Height, c.height);
        EXPECT_EQ(outcome.header.bmh_Depth, 1);
        // The name is set only once the decoder has succeeded. These attributes carry no DTA_Name,
        // so success gives "Untitled" and failure leaves the name unset.
        EXPECT_EQ(outcome.name, c.code == 0 ? "Untitled" : "");
    }
}

TEST_F(LoadTest, DepthDecidesTheHeaderChangesBeforeTheDecoder)
{
    // Payloads of the wrong length: each decoder refuses, and the header
    // shows what the driver set for its depth.
    struct {
        // Four-bit pictures are announced as 8 deep, the same as eight-bit ones. Only the 32-bit
        // kind is marked as having alpha.
        const char *type;
        UBYTE depth, masking;
    } cases[] = {{"icl4", 8, mskNone}, {"icl8", 8, mskNone}, {"ICN#", 1, mskNone}, {"il32", 32, mskHasAlpha}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.type);
        const Bytes file = Writer().Element(c.type, Bytes(4, 0)).Build();  // for il32 the bare leading word
        Outcome outcome = Load(file);
        EXPECT_EQ(outcome.header.bmh_Depth, c.depth);
        EXPECT_EQ(outcome.header.bmh_Masking, c.masking);
        EXPECT_NE(outcome.code, 0u);
    }
}

TEST_F(LoadTest, CountsWhenAskedAndKeepsTheCountWhenALaterStepFails)
{
    const Bytes file = Writer().Element("ics#", MonoPayload).Element("icm#", Bytes(48, 0)).Build();
    ULONG count = 0;
    // The tag's value is the address the count is written to.
    TagItem attrs[] = {{PDTA_GetNumPictures, TagValue(&count)}, {PDTA_WhichPicture, 1}, {TAG_DONE, 0}};
    EXPECT_EQ(Load(file, attrs).code, 0u);
    EXPECT_EQ(count, 2u);

    // A secondary error left over from before is no failure of the walk.
    count = 0;
    // An error code set before the load must not be taken for one of its own when the walk simply
    // reaches the end.
    program->IDOS->SetIoErr(55);
    EXPECT_EQ(Load(file, attrs).code, 0u);
    EXPECT_EQ(count, 2u);

    // 2 is the first index past the two pictures, and the largest ULONG shows any index arithmetic
    // that wraps. The count is still delivered, and leaving out the count tag changes nothing
    // about the refusal.
    for (ULONG index : {2u, 0xFFFFFFFFu}) {
        count = 0;
        TagItem beyond[] = {{PDTA_GetNumPictures, TagValue(&count)}, {PDTA_WhichPicture, index}, {TAG_DONE, 0}};
        EXPECT_EQ(Load(file, beyond).code, DTERROR_NOT_AVAILABLE);
        EXPECT_EQ(count, 2u);
        TagItem uncounted[] = {{PDTA_WhichPicture, index}, {TAG_DONE, 0}};
        EXPECT_EQ(Load(file, uncounted).code, DTERROR_NOT_AVAILABLE);
    }

    // The missing byte belongs to the second picture's payload. Its header is whole, so the walk
    // still counts two and only reading the payload fails.
    Bytes cut = file;
    cut.resize(cut.size() - 1);
    count = 0;
    TagItem second[] = {{PDTA_GetNumPictures, TagValue(&count)}, {PDTA_WhichPicture, 1}, {TAG_DONE, 0}};
    EXPECT_EQ(Load(cut, second).code, DTERROR_NOT_ENOUGH_DATA);
    EXPECT_EQ(count, 2u);

    const Bytes nothing = Writer().Element("s8mk", Bytes(256, 0)).Element("xyzw", Bytes(4, 0)).Build();
    // Starts at 7 so that the 0 below must have been written: a mask and an unknown type count as
    // no pictures, but the count is still stored.
    count = 7;
    TagItem none[] = {{PDTA_GetNumPictures, TagValue(&count)}, {TAG_DONE, 0}};
    EXPECT_EQ(Load(nothing, none).code, DTERROR_NOT_AVAILABLE);
    EXPECT_EQ(count, 0u);
}

TEST_F(LoadTest, FileHeaderChecks)
{
    const Bytes good = Writer().Element("ics#", MonoPayload).Build();
    // The file header is 8 bytes, so any shorter file ends inside it. With exactly 8 the header is
    // whole but no element follows, which is a different error.
    for (size_t size = 0; size < 8; size++) {
        SCOPED_TRACE(size);
        EXPECT_EQ(Load(Bytes(good.begin(), good.begin() + long(size))).code, DTERROR_NOT_ENOUGH_DATA);
    }
    EXPECT_EQ(Load(Bytes(good.begin(), good.begin() + 8)).code, DTERROR_NOT_AVAILABLE);

    for (const char *magic : {"ICNS", "icnS", "snci", "\0\0\0\0"}) {
        Bytes wrong = good;
        std::memcpy(wrong.data(), magic, 4);
        EXPECT_EQ(Load(wrong).code, ERROR_OBJECT_WRONG_TYPE);
    }
    // The length field is never trusted.
    for (uint32_t length : {0u, 1u, 0xFFFFFFFFu})
        EXPECT_EQ(Load(Writer().Element("ics#", MonoPayload).Build(length)).code, 0u);
}

TEST_F(LoadTest, FailuresInTheOrderTheyAreChecked)
{
    Writer writer;
    writer.Element("ics#", MonoPayload).Element("icm#", Bytes(48, 0));
    const Bytes file = writer.Build();
    // Fault positions are given relative to the elements. The second starts 72 bytes after the
    // first: 8 of header and 64 of payload.
    const int64_t first = writer.Offsets()[0], second = writer.Offsets()[1];
    ULONG count = 0;
    TagItem counted[] = {{PDTA_GetNumPictures, TagValue(&count)}, {TAG_DONE, 0}};
    TagItem secondPicture[] = {{PDTA_WhichPicture, 1}, {TAG_DONE, 0}};

    // Says which kind of fault a case sets: a read or a seek at a file position, or an allocation,
    // for which the offset is not used.
    enum Site { Read, Seek, Allocation };
    struct {
        const char *what;
        Site site;
        int64_t offset;
        TagItem *attrs;
        // Each read and seek case has its own made-up code, so the result shows which step failed
        // and that its error reached the caller unchanged. The payload offset lies ten bytes into
        // the data, which the counting walk skips by seeking, so only the payload read meets it.
        ULONG code;
    } cases[] = {
        {"the counting walk's first seek", Seek, first, counted, 9002},
        {"the counting walk's skip", Seek, second, counted, 9003},
        {"the counting walk's header read", Read, second + 4, counted, 9004},
        {"the payload buffer", Allocation, 0, counted, ERROR_NO_FREE_STORE},
        {"the payload read", Read, first + 8 + 10, counted, 9005},
        {"the second picture's payload", Read, second + 8, secondPicture, 9006},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        // Faults are cleared before each case, so one that was never reached can't fire in the
        // next.
        standin::ClearFaults();
        if (c.site == Read)
            standin::FailReadAt(c.offset, LONG(c.code));
        else if (c.site == Seek)
            standin::FailSeekTo(c.offset, LONG(c.code));
        else
            standin::FailAllocation(standin::Allocation::AllocVec, 1);
        EXPECT_EQ(Load(file, c.attrs).code, c.code);
    }
    standin::ClearFaults();
    // Set by order, not position: the first read fails, before any walk or count.
    standin::FailRead(1, 9001);  // the file header: the load's first read
    EXPECT_EQ(Load(file, counted).code, 9001u);
}

TEST_F(LoadTest, ShortAndOversizedPayloads)
{
    Bytes cut = Writer().Element("ics#", MonoPayload).Build();
    // The element still claims 64 bytes, but only 63 are there.
    cut.pop_back();
    EXPECT_EQ(Load(cut).code, DTERROR_NOT_ENOUGH_DATA);

    // Lengths that run past the end of the file are refused before the
    // payload's buffer is allocated, however much memory there is.
    for (uint32_t length : {0xFFFFFFFFu, 0x3FFFFF00u, 1u << 20, 8u + 101}) {
        SCOPED_TRACE(length);
        // The length counts the element's own 8 header bytes, so 8 + 101 claims a single byte more
        // than the 100 that follow. The larger values would ask for big buffers or wrap if rounded
        // up.
        Bytes claims = Writer().Header("ICN#", length).Raw(Bytes(100, 0)).Build();
        standin::ClearFaults();
        EXPECT_EQ(Load(claims).code, DTERROR_NOT_ENOUGH_DATA);
        EXPECT_EQ(standin::AllocationsMade(standin::Allocation::AllocVec), 0u);
    }
}

TEST_F(LoadTest, SourcesThatAreNotFiles)
{
    // These sources are no ordinary pictures over a file, so the objects are made by hand and
    // given to LoadObject directly, each disposed of here.
    WiredClass wired(*program);
    // A source of another type: not implemented, whatever else it has.
    Object *ram = program->IIntuition->NewObject(nullptr, "picture.datatype", DTA_Name, "ram", DTA_SourceType, DTST_RAM,
                                                 TAG_DONE);
    ASSERT_NE(ram, nullptr);
    TagItem none[] = {{TAG_DONE, 0}};
    EXPECT_EQ(LoadObject(&wired.cl, ram, none), ERROR_NOT_IMPLEMENTED);
    program->IIntuition->DisposeObject(ram);

    // A file source that gives no bitmap header.
    const std::string path = Write("plain.icns", Writer().Element("ics#", MonoPayload).Build());
    // The plain base class knows its file but has no bitmap header to hand out, so the load must
    // stop with an error instead of writing through a missing pointer.
    Object *plain = program->IIntuition->NewObject(nullptr, "datatypesclass", DTA_Name, path.c_str(), DTA_SourceType,
                                                   DTST_FILE, TAG_DONE);
    ASSERT_NE(plain, nullptr);
    EXPECT_EQ(LoadObject(&wired.cl, plain, none), ERROR_REQUIRED_ARG_MISSING);
    program->IIntuition->DisposeObject(plain);
}

}  // namespace
