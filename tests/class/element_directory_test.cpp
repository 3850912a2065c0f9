#include <gtest/gtest.h>

#include "class/element_directory.h"
#include "tests/support/platform_test.h"
#include "tests/support/wired_class.h"

namespace {

using icns::Bytes;
using icns::Writer;
using testing_support::PlatformTest;
using testing_support::WiredClass;

Bytes Filler(size_t n)
{
    return Bytes(n, 0x11);
}

class DirectoryTest : public PlatformTest {
protected:
    struct Outcome {
        ULONG result;
        ULONG count;
        ULONG foundType;
        QUAD position;  // of the next byte read
    };

    // One walk over a fresh handle: counting, by mask type, or by picture.
    Outcome Scan(const Bytes &file, ULONG wantedType, ULONG wantedIndex, bool counting)
    {
        WiredClass wired(*program);
        BPTR fh = program->IDOS->Open(Write("scan.icns", file).c_str(), MODE_OLDFILE);
        EXPECT_NE(fh, BNULL);
        ElementWalk walk;
        StartWalk(&walk, &wired.cl, fh, nullptr);
        ULONG count = 0xDEAD;
        EmblemElement found{};
        Outcome outcome{};
        if (counting)
            outcome.result = CountPictures(&walk, &count);
        else if (wantedType)
            outcome.result = FindMaskElement(&walk, wantedType, 0, &found);
        else
            outcome.result = FindPicture(&walk, wantedIndex, &found);
        EndWalk(&walk);
        outcome.count = count;
        outcome.foundType = outcome.result == 0 && !counting ? found.ee_Type : 0;
        outcome.position = PositionOf(fh);
        program->IDOS->Close(fh);
        EXPECT_EQ(testing_support::CountLive(), testing_support::NothingAlive);
        return outcome;
    }

    QUAD PositionOf(BPTR fh)
    {
        UBYTE byte;
        // Mark where the walk left the file by what the next read gives.
        LONG got = program->IDOS->Read(fh, &byte, 1);
        return got == 1 ? byte : -1;
    }
};

// Payloads whose first byte tells which element they belong to.
Bytes Tagged(UBYTE tag, size_t n)
{
    Bytes bytes(n, 0x11);
    bytes[0] = tag;
    return bytes;
}

TEST_F(DirectoryTest, CountsPicturesOnlyAndFindsByIndexAndType)
{
    const Bytes file = Writer()
                           .Element("l8mk", Tagged(1, 1024))   // a mask: no index
                           .Element("abcd", Tagged(2, 5))      // unknown: skipped
                           .Element("il32", Tagged(3, 20))     // picture 0
                           .Element("ICN#", Tagged(4, 256))    // picture 1, also a mask
                           .Element("il32", Tagged(5, 20))     // picture 2
                           .Element("ICN#", Tagged(6, 256))    // picture 3
                           .Build();
    Outcome counted = Scan(file, 0, 0, true);
    EXPECT_EQ(counted.result, 0u);
    EXPECT_EQ(counted.count, 4u);

    struct {
        ULONG type, index, expectedType;
        QUAD firstByte;
    } finds[] = {
        {0, 0, icns::TypeCode("il32"), 3}, {0, 1, icns::TypeCode("ICN#"), 4}, {0, 2, icns::TypeCode("il32"), 5}, {0, 3, icns::TypeCode("ICN#"), 6},
        {icns::TypeCode("l8mk"), 0, icns::TypeCode("l8mk"), 1}, {icns::TypeCode("ICN#"), 0, icns::TypeCode("ICN#"), 4},
    };
    for (const auto &find : finds) {
        SCOPED_TRACE(find.index);
        Outcome found = Scan(file, find.type, find.index, false);
        EXPECT_EQ(found.result, 0u);
        EXPECT_EQ(found.foundType, find.expectedType);
        EXPECT_EQ(found.position, find.firstByte);
    }
    EXPECT_EQ(Scan(file, 0, 4, false).result, DTERROR_NOT_AVAILABLE);
    EXPECT_EQ(Scan(file, 0, 0xFFFFFFFF, false).result, DTERROR_NOT_AVAILABLE);
    EXPECT_EQ(Scan(file, icns::TypeCode("abcd"), 0, false).result, DTERROR_NOT_AVAILABLE);  // not in the catalogue
    EXPECT_EQ(Scan(file, icns::TypeCode("s8mk"), 0, false).result, DTERROR_NOT_AVAILABLE);
    EXPECT_EQ(Scan(file, icns::TypeCode("il32"), 0, false).result, DTERROR_NOT_AVAILABLE) << "a picture, not a mask";
}

// The classic 22 types keep the numbers they always had; the newer ones
// follow all of them, in file order.
TEST_F(DirectoryTest, NewerTypesAreNumberedAfterEveryClassicPicture)
{
    const Bytes file = Writer()
                           .Element("ic10", Tagged(1, 30))  // newer 0: picture 3
                           .Element("is32", Tagged(2, 20))  // picture 0
                           .Element("TOC ", Tagged(3, 16))  // no picture
                           .Element("ic04", Tagged(4, 30))  // newer 1: picture 4
                           .Element("ICN#", Tagged(5, 256)) // picture 1
                           .Element("icp4", Tagged(6, 30))  // newer 2: picture 5
                           .Element("ic08", Tagged(7, 30))  // picture 2: a classic type
                           .Build();
    Outcome counted = Scan(file, 0, 0, true);
    EXPECT_EQ(counted.result, 0u);
    EXPECT_EQ(counted.count, 6u);
    const struct {
        ULONG index;
        const char *type;
        QUAD firstByte;
    } finds[] = {{0, "is32", 2}, {1, "ICN#", 5}, {2, "ic08", 7}, {3, "ic10", 1}, {4, "ic04", 4}, {5, "icp4", 6}};
    for (const auto &find : finds) {
        SCOPED_TRACE(find.index);
        Outcome found = Scan(file, 0, find.index, false);
        EXPECT_EQ(found.result, 0u);
        EXPECT_EQ(found.foundType, icns::TypeCode(find.type));
        EXPECT_EQ(found.position, find.firstByte);
    }
    EXPECT_EQ(Scan(file, 0, 6, false).result, DTERROR_NOT_AVAILABLE);
    EXPECT_EQ(Scan(file, 0, 0xFFFFFFFF, false).result, DTERROR_NOT_AVAILABLE);
}

TEST_F(DirectoryTest, EmptyFilesAndTrailingBytes)
{
    const Bytes empty = Writer().Build();
    EXPECT_EQ(Scan(empty, 0, 0, true).result, 0u);
    EXPECT_EQ(Scan(empty, 0, 0, true).count, 0u);
    EXPECT_EQ(Scan(empty, 0, 0, false).result, DTERROR_NOT_AVAILABLE);
    EXPECT_EQ(Scan(empty, icns::TypeCode("ICN#"), 0, false).result, DTERROR_NOT_AVAILABLE);

    for (size_t trailing = 1; trailing <= 7; trailing++) {
        SCOPED_TRACE(trailing);
        const Bytes file = Writer().Element("ics#", Filler(64)).Raw(Bytes(trailing, 0)).Build();
        Outcome counted = Scan(file, 0, 0, true);
        EXPECT_EQ(counted.result, 0u);
        EXPECT_EQ(counted.count, 1u);
        EXPECT_EQ(Scan(file, 0, 1, false).result, DTERROR_NOT_AVAILABLE);
    }

    const Bytes masksOnly = Writer().Element("s8mk", Filler(256)).Element("t8mk", Filler(16384)).Build();
    EXPECT_EQ(Scan(masksOnly, 0, 0, true).count, 0u);
    EXPECT_EQ(Scan(masksOnly, icns::TypeCode("t8mk"), 0, false).result, 0u);
}

TEST_F(DirectoryTest, ShortElementLengthsAreInvalidWhereverTheWalkMeetsThem)
{
    for (uint32_t length = 0; length <= 8; length++) {
        SCOPED_TRACE(length);
        for (const char *type : {"ICN#", "zzzz"}) {
            // The bad element after the wanted one: only the counting walk sees it.
            const Bytes after = Writer().Element("ics#", Tagged(9, 64)).Header(type, length).Raw(Filler(16)).Build();
            EXPECT_EQ(Scan(after, 0, 0, true).result, DTERROR_INVALID_DATA);
            EXPECT_EQ(Scan(after, 0, 0, true).count, 0xDEADu) << "no count is stored";
            EXPECT_EQ(Scan(after, 0, 0, false).result, 0u);
            EXPECT_EQ(Scan(after, icns::TypeCode("ics#"), 0, false).result, 0u);

            const Bytes before = Writer().Header(type, length).Raw(Filler(16)).Element("ics#", Filler(64)).Build();
            EXPECT_EQ(Scan(before, 0, 0, false).result, DTERROR_INVALID_DATA);
            EXPECT_EQ(Scan(before, icns::TypeCode("ics#"), 0, false).result, DTERROR_INVALID_DATA);
        }
    }
}

TEST_F(DirectoryTest, HugeLengthsSkipForwardPastTheEnd)
{
    for (uint32_t length : {0x80000000u, 0x80000001u, 0xFFFFFFFFu}) {
        SCOPED_TRACE(length);
        const Bytes file = Writer().Element("ics#", Filler(64)).Header("ICN#", length).Raw(Filler(300)).Build();
        Outcome counted = Scan(file, 0, 0, true);
        EXPECT_EQ(counted.result, 0u);
        EXPECT_EQ(counted.count, 2u);
        EXPECT_EQ(Scan(file, 0, 2, false).result, DTERROR_NOT_AVAILABLE);
    }
}

TEST_F(DirectoryTest, FailedSeeksAndReadsPassTheirCodeThrough)
{
    const Bytes file = Writer().Element("ics#", Filler(64)).Element("ICN#", Filler(256)).Build();

    standin::FailSeek(1, 4711);  // the seek to the first element
    EXPECT_EQ(Scan(file, 0, 0, true).result, 4711u);
    standin::FailSeek(2, 4712);  // the skip of the first payload
    Outcome counting = Scan(file, 0, 0, true);
    EXPECT_EQ(counting.result, 4712u);
    EXPECT_EQ(counting.count, 0xDEADu);
    standin::FailSeek(2, 4713);
    EXPECT_EQ(Scan(file, 0, 1, false).result, 4713u);

    // A failed header read ends the walk; counting reports the read's code
    // with the pictures counted so far, and a search fails with it rather
    // than taking it for the end of the file.
    standin::FailRead(2, 4714);
    Outcome failedRead = Scan(file, 0, 0, true);
    EXPECT_EQ(failedRead.result, 4714u);
    EXPECT_EQ(failedRead.count, 1u);
    standin::FailRead(2, 4715);
    EXPECT_EQ(Scan(file, 0, 1, false).result, 4715u);
    standin::FailRead(2, 4716);
    EXPECT_EQ(Scan(file, icns::TypeCode("ICN#"), 0, false).result, 4716u);

    // A failed call that gives no code is still a failure.
    standin::FailRead(2, 0);
    EXPECT_EQ(Scan(file, 0, 0, true).result, DTERROR_NOT_ENOUGH_DATA);
    standin::FailSeek(1, 0);
    EXPECT_EQ(Scan(file, 0, 0, true).result, DTERROR_NOT_ENOUGH_DATA);
    standin::FailRead(2, 0);
    EXPECT_EQ(Scan(file, 0, 1, false).result, DTERROR_NOT_ENOUGH_DATA);
    standin::ClearFaults();
}

// A newer picture is numbered after every classic one, so a walk that
// failed before the end cannot number it.
TEST_F(DirectoryTest, ANewerPictureNeedsAWholeWalk)
{
    Writer writer;
    writer.Element("ic04", Filler(40)).Element("ics#", Filler(64));
    const Bytes file = writer.Build();
    standin::FailReadAt(writer.Offsets()[1], 4717);
    EXPECT_EQ(Scan(file, 0, 0, false).result, 4717u) << "picture 0 is the ics# that could not be read";
    standin::ClearFaults();
    EXPECT_EQ(Scan(file, 0, 0, false).foundType, icns::TypeCode("ics#"));
    EXPECT_EQ(Scan(file, 0, 1, false).foundType, icns::TypeCode("ic04"));
}

TEST_F(DirectoryTest, EveryWalkStartsAtTheFirstElement)
{
    WiredClass wired(*program);
    const Bytes file = Writer().Element("s8mk", Tagged(7, 256)).Element("is32", Tagged(8, 40)).Build();
    BPTR fh = program->IDOS->Open(Write("mid.icns", file).c_str(), MODE_OLDFILE);
    ASSERT_TRUE(program->IDOS->ChangeFilePosition(fh, 200, OFFSET_BEGINNING));
    ElementWalk walk;
    StartWalk(&walk, &wired.cl, fh, nullptr);
    EmblemElement found;
    ASSERT_EQ(FindMaskElement(&walk, icns::TypeCode("s8mk"), 0, &found), 0u);
    EndWalk(&walk);
    EXPECT_EQ(found.ee_Length, 264u);
    EXPECT_EQ(found.ee_Offset, 8);
    UBYTE first = 0;
    program->IDOS->Read(fh, &first, 1);
    EXPECT_EQ(first, 7);
    program->IDOS->Close(fh);
}

// The elements of a nested family, as its element's payload holds them.
Bytes Family(Writer writer)
{
    const Bytes whole = writer.Build();
    return Bytes(whole.begin() + 8, whole.end());
}

// What today's files add: "sb24" and "SB24" after every picture of the
// kinds read before, then the nested families' pictures, family by family,
// each by the same rule; a family's masks are its own.
TEST_F(DirectoryTest, LaterKindsAndNestedFamiliesAreNumberedLast)
{
    const Bytes file = Writer()
                           .Element("sb24", Tagged(1, 30))  // picture 2
                           .Element("slct", Family(Writer()
                                                       .Element("icp4", Tagged(2, 30))   // picture 5
                                                       .Element("ics#", Tagged(3, 64))   // picture 4
                                                       .Element("s8mk", Tagged(8, 256))  // the family's own mask
                                                       .Element("sbtp", Family(Writer().Element("ic10", Tagged(9, 20))))))
                           .Element("is32", Tagged(4, 20))  // picture 0
                           .Element("\xFD\xD9\x2F\xA8", Family(Writer().Element("ic10", Tagged(5, 30))))  // picture 6
                           .Element("ic04", Tagged(6, 30))  // picture 1
                           .Element("SB24", Tagged(7, 30))  // picture 3
                           .Build();
    Outcome counted = Scan(file, 0, 0, true);
    EXPECT_EQ(counted.result, 0u);
    EXPECT_EQ(counted.count, 7u) << "the family inside a family is not followed";
    const struct {
        ULONG index;
        const char *type;
        QUAD firstByte;
    } finds[] = {{0, "is32", 4}, {1, "ic04", 6}, {2, "sb24", 1}, {3, "SB24", 7}, {4, "ics#", 3}, {5, "icp4", 2}, {6, "ic10", 5}};
    for (const auto &find : finds) {
        SCOPED_TRACE(find.index);
        Outcome found = Scan(file, 0, find.index, false);
        EXPECT_EQ(found.result, 0u);
        EXPECT_EQ(found.foundType, icns::TypeCode(find.type));
        EXPECT_EQ(found.position, find.firstByte);
    }
    EXPECT_EQ(Scan(file, 0, 7, false).result, DTERROR_NOT_AVAILABLE);
    EXPECT_EQ(Scan(file, icns::TypeCode("s8mk"), 0, false).result, DTERROR_NOT_AVAILABLE) << "not the file's own";

    // A damaged element ends its family quietly: what came before counts.
    const Bytes damaged = Writer()
                              .Element("is32", Tagged(4, 20))
                              .Element("slct", [] {
                                  Bytes family = Family(Writer().Element("ics#", Tagged(3, 64)));
                                  const Bytes bad = {'i', 'c', 'p', '4', 0, 0, 0, 3};
                                  family.insert(family.end(), bad.begin(), bad.end());
                                  return family;
                              }())
                              .Build();
    Outcome partly = Scan(damaged, 0, 0, true);
    EXPECT_EQ(partly.result, 0u);
    EXPECT_EQ(partly.count, 2u);
}

}  // namespace
