#include <gtest/gtest.h>

#include <cstring>
#include <unistd.h>

#include "class/load.h"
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

class LoadTest : public PlatformTest {
protected:
    struct Sized {
        ULONG code;
        UWORD width, height;
    };

    // Picture index of the file at path, with a directory handed in (known)
    // and one asked for (made), and the count when count is given.
    Sized LoadWithDirectory(WiredClass &wired, const std::string &path, ULONG index, const EmblemDirectory *known,
                            EmblemDirectory **made, ULONG *count)
    {
        Object *o = wired.NewPicture(path);
        TagItem attrs[] = {{PDTA_WhichPicture, index},
                           {count ? Tag(PDTA_GetNumPictures) : Tag(TAG_IGNORE), TagValue(count)},
                           {EMBLEMA_KnownDirectory, TagValue(known)},
                           {made ? Tag(EMBLEMA_GetDirectory) : Tag(TAG_IGNORE), TagValue(made)},
                           {TAG_DONE, 0}};
        LoadFacts facts{};
        Sized result{LoadObject(&wired.cl, o, attrs, &facts), wired.HeaderOf(o)->bmh_Width, wired.HeaderOf(o)->bmh_Height};
        ReleaseLoadFacts(&wired.cl, &facts);
        program->IIntuition->DisposeObject(o);
        return result;
    }

    struct Outcome {
        ULONG code;
        BitMapHeader header;
        std::string name;
        ULONG count;
        LoadFacts facts;
    };

    // Loads through LoadObject on a real picture object over the file, then
    // disposes of the object; nothing may be left alive.
    Outcome Load(const Bytes &file, TagItem *attrs = nullptr, const std::string &fileName = "icon.icns")
    {
        WiredClass wired(*program);
        const std::string path = Write(fileName, file);
        Object *o = wired.NewPicture(path);
        EXPECT_NE(o, nullptr);
        TagItem defaults[] = {{DTA_Name, TagValue(path.c_str())}, {TAG_DONE, 0}};
        Outcome outcome{};
        LoadFacts facts{};
        outcome.code = LoadObject(&wired.cl, o, attrs ? attrs : defaults, &facts);
        outcome.facts = facts;
        outcome.header = *wired.HeaderOf(o);
        CONST_STRPTR name = nullptr;
        program->IDataTypes->GetDTAttrs(o, DTA_ObjName, &name, TAG_DONE);
        outcome.name = name ? name : "";
        ReleaseLoadFacts(&wired.cl, &facts);
        outcome.facts.lf_Png = nullptr;
        program->IIntuition->DisposeObject(o);
        EXPECT_EQ(CountLive(), NothingAlive);
        return outcome;
    }
};

TEST_F(LoadTest, NamesTheObjectAfterTheFilePart)
{
    const Bytes file = Writer().Element("ics#", MonoPayload).Build();
    EXPECT_EQ(Load(file).name, "icon.icns");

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
        EXPECT_EQ(outcome.name, c.code == 0 ? "Untitled" : "");
    }
}

TEST_F(LoadTest, DepthDecidesTheHeaderChangesBeforeTheDecoder)
{
    // Payloads of the wrong length: each decoder refuses, and the header
    // shows what the driver set for its depth.
    struct {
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
    TagItem attrs[] = {{PDTA_GetNumPictures, TagValue(&count)}, {PDTA_WhichPicture, 1}, {TAG_DONE, 0}};
    EXPECT_EQ(Load(file, attrs).code, 0u);
    EXPECT_EQ(count, 2u);

    // A secondary error left over from before is no failure of the walk.
    count = 0;
    program->IDOS->SetIoErr(55);
    EXPECT_EQ(Load(file, attrs).code, 0u);
    EXPECT_EQ(count, 2u);

    for (ULONG index : {2u, 0xFFFFFFFFu}) {
        count = 0;
        TagItem beyond[] = {{PDTA_GetNumPictures, TagValue(&count)}, {PDTA_WhichPicture, index}, {TAG_DONE, 0}};
        EXPECT_EQ(Load(file, beyond).code, DTERROR_NOT_AVAILABLE);
        EXPECT_EQ(count, 2u);
        TagItem uncounted[] = {{PDTA_WhichPicture, index}, {TAG_DONE, 0}};
        EXPECT_EQ(Load(file, uncounted).code, DTERROR_NOT_AVAILABLE);
    }

    Bytes cut = file;
    cut.resize(cut.size() - 1);
    count = 0;
    TagItem second[] = {{PDTA_GetNumPictures, TagValue(&count)}, {PDTA_WhichPicture, 1}, {TAG_DONE, 0}};
    EXPECT_EQ(Load(cut, second).code, DTERROR_NOT_ENOUGH_DATA);
    EXPECT_EQ(count, 2u);

    const Bytes nothing = Writer().Element("s8mk", Bytes(256, 0)).Element("xyzw", Bytes(4, 0)).Build();
    count = 7;
    TagItem none[] = {{PDTA_GetNumPictures, TagValue(&count)}, {TAG_DONE, 0}};
    EXPECT_EQ(Load(nothing, none).code, DTERROR_NOT_AVAILABLE);
    EXPECT_EQ(count, 0u);
}

TEST_F(LoadTest, FileHeaderChecks)
{
    const Bytes good = Writer().Element("ics#", MonoPayload).Build();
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
    const int64_t first = writer.Offsets()[0], second = writer.Offsets()[1];
    ULONG count = 0;
    TagItem counted[] = {{PDTA_GetNumPictures, TagValue(&count)}, {TAG_DONE, 0}};
    TagItem secondPicture[] = {{PDTA_WhichPicture, 1}, {TAG_DONE, 0}};
    TagItem countedSecond[] = {{PDTA_GetNumPictures, TagValue(&count)}, {PDTA_WhichPicture, 1}, {TAG_DONE, 0}};

    enum Site { Read, Seek, Allocation };
    struct {
        const char *what;
        Site site;
        int64_t offset;
        TagItem *attrs;
        ULONG code;
    } cases[] = {
        {"the counting walk's first seek", Seek, first, counted, 9002},
        {"the counting walk's skip", Seek, second, counted, 9003},
        {"the counting walk's header read", Read, second + 4, counted, 9004},
        {"the payload buffer", Allocation, 0, counted, ERROR_NO_FREE_STORE},
        {"the payload read", Read, first + 8 + 10, counted, 9005},
        {"the second picture's payload", Read, second + 8, secondPicture, 9006},
        {"the seek to the picture the count found", Seek, second + 8, countedSecond, 9007},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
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
    standin::FailRead(1, 9001);  // the file header: the load's first read
    EXPECT_EQ(Load(file, counted).code, 9001u);

    // A failed call that gives no code never passes as success.
    standin::ClearFaults();
    standin::FailRead(1, 0);
    EXPECT_EQ(Load(file, counted).code, DTERROR_NOT_ENOUGH_DATA);
    standin::ClearFaults();
    standin::FailReadAt(first + 8 + 10, 0);
    EXPECT_EQ(Load(file, counted).code, DTERROR_NOT_ENOUGH_DATA);
    standin::ClearFaults();
}

// A payload longer than its kind could ever need is refused before a byte
// of it is read or a buffer made for it, however much of it the file holds.
TEST_F(LoadTest, PayloadsBeyondWhatTheirKindCanHold)
{
    struct {
        const char *type;
        uint32_t ceiling;  // the longest payload that still reaches its decoder
    } cases[] = {
        {"ICN#", 256}, {"icm#", 48}, {"icl4", 512}, {"ich8", 2304},
        {"is32", 2 * 3 * 256 + 1024}, {"it32", 2 * 3 * 16384 + 1024},  // run-length channels
        // ARGB planes or PNG: the larger of the two bounds
        {"ic04", 4 * 256 + (1 << 20)}, {"ic10", 4 * 1024 * 1024 + (1 << 20)}, {"ic08", 4 * 65536 + (1 << 20)},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.type);
        for (uint32_t length : {c.ceiling, c.ceiling + 1}) {
            standin::ClearFaults();
            const ULONG code = Load(Writer().Element(c.type, Bytes(length, 0)).Build()).code;
            if (length > c.ceiling) {
                EXPECT_EQ(code, DTERROR_INVALID_DATA);
                EXPECT_EQ(standin::AllocationsMade(standin::Allocation::AllocVec), 0u);
            } else {
                EXPECT_GE(standin::AllocationsMade(standin::Allocation::AllocVec), 1u) << "read and decoded";
            }
        }
    }

    // A sparse gigabyte is refused without being read.
    const std::string path = Write("sparse.icns", Writer().Header("is32", (1u << 30) - 8).Build());
    ASSERT_EQ(::truncate(path.c_str(), 1 << 30), 0);
    WiredClass wired(*program);
    Object *o = wired.NewPicture(path);
    TagItem none[] = {{TAG_DONE, 0}};
    LoadFacts facts{};
    standin::ClearFaults();
    EXPECT_EQ(LoadObject(&wired.cl, o, none, &facts), DTERROR_INVALID_DATA);
    EXPECT_EQ(standin::AllocationsMade(standin::Allocation::AllocVec), 0u);
    program->IIntuition->DisposeObject(o);
    ::unlink(path.c_str());
}

// One load can hand the next the file's directory, so that loading every
// picture of a file of N elements costs N header reads, not N squared;
// what it takes from the directory it checks against the file first.
TEST_F(LoadTest, AKnownDirectorySparesTheWalkAndIsCheckedFirst)
{
    Writer writer;
    writer.Element("ics#", MonoPayload).Element("abcd", Bytes(20, 0)).Element("icm#", Bytes(48, 0));
    const Bytes file = writer.Build();
    const int64_t unknown = writer.Offsets()[1];
    const std::string path = Write("known.icns", file);
    WiredClass wired(*program);

    auto load = [&](const std::string &at, ULONG index, const EmblemDirectory *known, EmblemDirectory **made, ULONG *count) {
        return LoadWithDirectory(wired, at, index, known, made, count);
    };

    EmblemDirectory *directory = nullptr;
    ULONG count = 0;
    ASSERT_EQ(load(path, 0, nullptr, &directory, &count).code, 0u);
    ASSERT_NE(directory, nullptr);
    EXPECT_EQ(directory->ed_Pictures, 2u);
    EXPECT_EQ(directory->ed_Masks, 2u) << "ics# and icm# are partners too";
    EXPECT_EQ(directory->ed_FileSize, QUAD(file.size()));
    EXPECT_EQ(DirectoryElements(directory)[1].ee_Offset, writer.Offsets()[2]);
    EXPECT_EQ(DirectoryElements(directory)[1].ee_Type, icns::TypeCode("icm#"));

    // A header read that only a walk makes fails the load without the
    // directory and is never made with it.
    standin::FailReadAt(unknown, 9101);
    EXPECT_EQ(load(path, 1, nullptr, nullptr, nullptr).code, 9101u);
    standin::FailReadAt(unknown, 9101);
    ULONG known = 0;
    Sized spared = load(path, 1, directory, nullptr, &known);
    EXPECT_EQ(spared.code, 0u);
    EXPECT_EQ(known, 2u);
    EXPECT_EQ(spared.height, 12);
    standin::ClearFaults();
    EXPECT_EQ(load(path, 2, directory, nullptr, nullptr).code, DTERROR_NOT_AVAILABLE);

    // Another file of the same size, its elements elsewhere: the header at
    // the named offset is not the named one, so the file is walked.
    const std::string other = Write("other.icns", Writer().Element("icm#", Bytes(48, 0)).Element("abcd", Bytes(20, 0)).Element("ics#", MonoPayload).Build());
    Sized walked = load(other, 1, directory, nullptr, nullptr);
    EXPECT_EQ(walked.code, 0u);
    EXPECT_EQ(walked.height, 16) << "the other file's own picture 1";
    // Nor is a directory of a file of another size taken.
    const std::string longer = Write("longer.icns", Writer().Element("ics#", MonoPayload).Element("abcd", Bytes(21, 0)).Element("icm#", Bytes(48, 0)).Build());
    EXPECT_EQ(load(longer, 1, directory, nullptr, nullptr).height, 12);
    program->IExec->FreeVec(directory);

    // Stored as the count is, also when the picture itself fails; not
    // stored when the walk did not reach the end.
    const std::string bad = Write("bad.icns", Writer().Element("ics#", Bytes(63, 0)).Element("icm#", Bytes(48, 0)).Build());
    directory = nullptr;
    EXPECT_EQ(load(bad, 0, nullptr, &directory, &count).code, DTERROR_INVALID_DATA);
    ASSERT_NE(directory, nullptr);
    EXPECT_EQ(directory->ed_Pictures, 2u);
    program->IExec->FreeVec(directory);
    directory = reinterpret_cast<EmblemDirectory *>(1);
    EXPECT_EQ(load(path, 0, nullptr, &directory, nullptr).code, 0u);
    EXPECT_EQ(directory, nullptr);
    EXPECT_EQ(CountLive(), NothingAlive);
}

TEST_F(LoadTest, ShortAndOversizedPayloads)
{
    Bytes cut = Writer().Element("ics#", MonoPayload).Build();
    cut.pop_back();
    EXPECT_EQ(Load(cut).code, DTERROR_NOT_ENOUGH_DATA);

    // Lengths that run past the end of the file are refused before the
    // payload's buffer is allocated, however much memory there is.
    for (uint32_t length : {0xFFFFFFFFu, 0x3FFFFF00u, 1u << 20, 8u + 101}) {
        SCOPED_TRACE(length);
        Bytes claims = Writer().Header("ICN#", length).Raw(Bytes(100, 0)).Build();
        standin::ClearFaults();
        EXPECT_EQ(Load(claims).code, DTERROR_NOT_ENOUGH_DATA);
        EXPECT_EQ(standin::AllocationsMade(standin::Allocation::AllocVec), 0u);
    }
}

TEST_F(LoadTest, SourcesThatAreNotFiles)
{
    WiredClass wired(*program);
    // A source of another type: not implemented, whatever else it has.
    Object *ram = program->IIntuition->NewObject(nullptr, "picture.datatype", DTA_Name, "ram", DTA_SourceType, DTST_RAM,
                                                 TAG_DONE);
    ASSERT_NE(ram, nullptr);
    TagItem none[] = {{TAG_DONE, 0}};
    LoadFacts facts{};
    EXPECT_EQ(LoadObject(&wired.cl, ram, none, &facts), ERROR_NOT_IMPLEMENTED);
    program->IIntuition->DisposeObject(ram);

    // A file source that gives no bitmap header.
    const std::string path = Write("plain.icns", Writer().Element("ics#", MonoPayload).Build());
    Object *plain = program->IIntuition->NewObject(nullptr, "datatypesclass", DTA_Name, path.c_str(), DTA_SourceType,
                                                   DTST_FILE, TAG_DONE);
    ASSERT_NE(plain, nullptr);
    EXPECT_EQ(LoadObject(&wired.cl, plain, none, &facts), ERROR_REQUIRED_ARG_MISSING);
    program->IIntuition->DisposeObject(plain);
}

// Every invalid-data failure says why, so that causes as different as a
// damaged element and a PNG of another size are told apart.
TEST_F(LoadTest, EachInvalidDataSaysWhy)
{
    const Bytes pixels16(16 * 16 * 4, 0x7F), pixels32(32 * 32 * 4, 0x7F);
    std::vector<icns::Jp2Component> flat(4);
    for (auto &c : flat)
        c.samples.assign(256 * 256, 9);
    const Bytes jp2 = icns::EncodeJp2(256, 256, flat);
    Bytes undecodable = jp2;
    std::fill(undecodable.end() - 40, undecodable.end(), 0xFF);
    Bytes png = icns::EncodePngFromArgb(32, 32, pixels32);
    std::fill(png.begin() + 33, png.end() - 12, 0x5A);  // every chunk after IHDR damaged
    struct {
        const char *what;
        Bytes file;
        ULONG cause;
    } cases[] = {
        {"an element of length 4", Writer().Header("ics#", 4).Build(), EMBLEMIC_ElementLength},
        {"a bad element where the mask is looked for",
         Writer().Element("is32", icns::EncodeChannels(pixels16, false)).Header("zzzz", 3).Build(), EMBLEMIC_ElementLength},
        {"ICN# of 257 bytes", Writer().Element("ICN#", Bytes(257, 0)).Build(), EMBLEMIC_PayloadTooLong},
        {"ic04 of neither ARGB nor PNG", Writer().Element("ic04", Bytes(12, 0x42)).Build(), EMBLEMIC_UnknownPayload},
        {"ics# of 63 bytes", Writer().Element("ics#", Bytes(63, 0)).Build(), EMBLEMIC_OneBitLength},
        {"icl4 of 511 bytes", Writer().Element("icl4", Bytes(511, 0)).Build(), EMBLEMIC_IndexedLength},
        {"a partner of 100 bytes", Writer().Element("icl4", Bytes(512, 0)).Element("ICN#", Bytes(100, 0)).Build(),
         EMBLEMIC_PartnerShort},
        {"a packet cut short", Writer().Element("is32", Bytes{0x80}).Build(), EMBLEMIC_ChannelsDamaged},
        {"a mask of 100 bytes", Writer().Element("is32", icns::EncodeChannels(pixels16, false)).Element("s8mk", Bytes(100, 0)).Build(),
         EMBLEMIC_MaskShort},
        {"ARGB planes cut short", Writer().Element("ic04", Bytes{'A', 'R', 'G', 'B', 0x80, 0x11}).Build(), EMBLEMIC_ArgbPlanesShort},
        {"a PNG of 33 x 33 in ic11", Writer().Element("ic11", icns::EncodePngFromArgb(33, 33, Bytes(33 * 33 * 4, 1))).Build(),
         EMBLEMIC_PngHeader},
        {"a damaged PNG", Writer().Element("ic11", png).Build(), EMBLEMIC_PngUndecodable},
        {"a JP2 header of 512 x 512", Writer().Element("ic08", icns::ClaimJp2Size(jp2, 512, 512)).Build(), EMBLEMIC_Jpeg2000Header},
        {"a damaged codestream", Writer().Element("ic08", undecodable).Build(), EMBLEMIC_Jpeg2000Undecodable},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        ULONG cause = 0xDEAD;
        const std::string path = Write("invalid.icns", c.file);
        Object *o = program->IDataTypes->NewDTObject(path.c_str(), EMBLEMA_GetInvalidCause, &cause, TAG_DONE);
        EXPECT_EQ(o, nullptr);
        EXPECT_EQ(program->IDOS->IoErr(), LONG(DTERROR_INVALID_DATA));
        EXPECT_EQ(cause, c.cause);
        EXPECT_EQ(CountLive(), NothingAlive);
    }
    // Any other result stores none.
    ULONG cause = 0xDEAD;
    const std::string good = Write("good.icns", Writer().Element("ics#", MonoPayload).Build());
    Object *o = program->IDataTypes->NewDTObject(good.c_str(), EMBLEMA_GetInvalidCause, &cause, TAG_DONE);
    EXPECT_NE(o, nullptr);
    EXPECT_EQ(cause, EMBLEMIC_None);
    program->IDataTypes->DisposeDTObject(o);
}

// A walk ended by a damaged element leaves the directory of what lies
// before it, numbered as though the file ended there: a load given it finds
// those pictures, the newer kinds too, without meeting the damage, and
// gives no count from it. A failed read leaves none.
TEST_F(LoadTest, ADamagedFilesDirectoryHoldsWhatLiesBeforeTheDamage)
{
    Writer writer;
    writer.Element("ic12", icns::EncodePngFromArgb(8, 6, Bytes(8 * 6 * 4, 0x40))).Element("ics#", MonoPayload).Header("ICN#", 0);
    const std::string path = Write("damaged.icns", writer.Build());
    WiredClass wired(*program);
    auto load = [&](ULONG index, const EmblemDirectory *known, EmblemDirectory **made, ULONG *count, UWORD *width) {
        const Sized result = LoadWithDirectory(wired, path, index, known, made, count);
        if (width)
            *width = result.width;
        return result.code;
    };
    EmblemDirectory *damaged = nullptr;
    ULONG count = 77;
    ASSERT_EQ(load(0, nullptr, &damaged, &count, nullptr), DTERROR_INVALID_DATA);
    ASSERT_NE(damaged, nullptr);
    EXPECT_EQ(damaged->ed_Flags, ULONG(EMBLEMDF_Damaged));
    EXPECT_EQ(damaged->ed_Pictures, 2u);
    EXPECT_EQ(DirectoryElements(damaged)[1].ee_Type, icns::TypeCode("ic12")) << "the classic kind first";
    UWORD width = 0;
    EXPECT_EQ(load(1, damaged, nullptr, nullptr, &width), 0u);
    EXPECT_EQ(width, 8);
    EXPECT_EQ(load(2, damaged, nullptr, nullptr, nullptr), DTERROR_NOT_AVAILABLE);
    EXPECT_EQ(load(0, damaged, nullptr, &count, nullptr), DTERROR_INVALID_DATA) << "no count from before the damage";
    program->IExec->FreeVec(damaged);

    standin::FailReadAt(writer.Offsets()[2], 9101);
    damaged = nullptr;
    EXPECT_EQ(load(0, nullptr, &damaged, &count, nullptr), 9101u);
    EXPECT_EQ(damaged, nullptr) << "a failed read is no damage";
    standin::ClearFaults();

    // Nor is memory running out: a walk past the list's first chunk.
    Writer many;
    for (int i = 0; i < 40; i++)
        many.Element("ics#", MonoPayload);
    const std::string crowded = Write("crowded.icns", many.Header("ICN#", 0).Build());
    standin::FailAllocation(standin::Allocation::AllocVec, 1);
    damaged = nullptr;
    EXPECT_EQ(LoadWithDirectory(wired, crowded, 0, nullptr, &damaged, &count).code, ULONG(ERROR_NO_FREE_STORE));
    EXPECT_EQ(damaged, nullptr) << "memory running out is no damage";
    standin::ClearFaults();
    EXPECT_EQ(CountLive(), NothingAlive);
}

}  // namespace
