// The class as programs meet it: through NewDTObjectA, with the library
// file loaded by its resident tag.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <thread>

#include "class/emblem_class.h"
#include "format/emblem_attributes.h"
#include "standin/services.h"
#include "tests/support/picture_reader.h"
#include "tests/support/platform_test.h"
#include "tests/support/wired_class.h"

namespace {

using icns::Bytes;
using icns::Writer;
using testing_support::CountLive;
using testing_support::NothingAlive;
using testing_support::PlatformTest;

const Bytes MonoPayload(64, 0xF0);

class EmblemClassTest : public PlatformTest {};

// A picture and its mask (alpha 0x10), then a dark family of the same
// (alpha 0x80).
Bytes FamiliesFile()
{
    const Bytes colours = icns::EncodeChannels(Bytes(16 * 16 * 4, 0x40), false);
    const Bytes dark = Writer().Element("is32", colours).Element("s8mk", Bytes(256, 0x80)).Build();
    return Writer()
        .Element("is32", colours)
        .Element("s8mk", Bytes(256, 0x10))
        .Element("\xFD\xD9\x2F\xA8", Bytes(dark.begin() + 8, dark.end()))
        .Build();
}

TEST_F(EmblemClassTest, NewDTObjectLoadsAPicture)
{
    const std::string path =
        Write("two.icns", Writer().Element("s8mk", Bytes(256, 0)).Element("ics#", MonoPayload).Element("icm#", Bytes(48, 0)).Build());
    ULONG count = 0;
    Object *o = program->IDataTypes->NewDTObject(path.c_str(), PDTA_WhichPicture, 1, PDTA_GetNumPictures, &count, TAG_DONE);
    ASSERT_NE(o, nullptr);
    EXPECT_EQ(count, 2u);
    BitMapHeader *header = nullptr;
    CONST_STRPTR name = nullptr;
    EXPECT_EQ(program->IDataTypes->GetDTAttrs(o, PDTA_BitMapHeader, &header, DTA_ObjName, &name, TAG_DONE), 2u);
    EXPECT_EQ(header->bmh_Width, 16);
    EXPECT_EQ(header->bmh_Height, 12);
    EXPECT_EQ(header->bmh_Depth, 1);
    EXPECT_STREQ(name, "two.icns");
    EXPECT_STREQ(OCLASS(o)->cl_ID, "emblem.datatype");
    program->IDataTypes->DisposeDTObject(o);
}

TEST_F(EmblemClassTest, AFailedLoadLeavesNoObjectAndItsCodeInIoErr)
{
    struct {
        const char *name;
        Bytes file;
        LONG code;
    } cases[] = {
        // The descriptor's mask is compared with its case: no datatype for this.
        {"upper.icns", Writer().Element("ics#", MonoPayload).Build(), DTERROR_UNKNOWN_DATATYPE},
        {"cut.icns", Writer().Element("ics#", Bytes(63, 0)).Build(), DTERROR_INVALID_DATA},
        {"none.icns", Writer().Element("s8mk", Bytes(256, 0)).Build(), DTERROR_NOT_AVAILABLE},
        // Not an icon file at all: the platform finds no datatype for it.
        {"picture.gif", Bytes{'G', 'I', 'F', '8', '9', 'a', 0, 0, 0, 0}, DTERROR_UNKNOWN_DATATYPE},
        {"short", Bytes{'i', 'c'}, DTERROR_UNKNOWN_DATATYPE},
    };
    std::memcpy(cases[0].file.data(), "ICNS", 4);
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = Write(c.name, c.file);
        program->IDOS->SetIoErr(0);
        EXPECT_EQ(program->IDataTypes->NewDTObject(path.c_str(), TAG_DONE), nullptr);
        EXPECT_EQ(program->IDOS->IoErr(), c.code);
        EXPECT_EQ(CountLive(), NothingAlive);
    }
    EXPECT_EQ(program->IDataTypes->NewDTObject(dir.Path("missing.icns").c_str(), TAG_DONE), nullptr);
    EXPECT_EQ(program->IDOS->IoErr(), LONG(DTERROR_COULDNT_OPEN));
}

TEST_F(EmblemClassTest, EachThreadSeesItsOwnCode)
{
    const std::string none = Write("none.icns", Writer().Element("s8mk", Bytes(256, 0)).Build());
    const std::string invalid = Write("invalid.icns", Writer().Header("ics#", 4).Build());
    auto loop = [this](const std::string &path, LONG expected, int *mismatches) {
        for (int i = 0; i < 200; i++) {
            Object *o = program->IDataTypes->NewDTObject(path.c_str(), TAG_DONE);
            if (o || program->IDOS->IoErr() != expected)
                ++*mismatches;
        }
    };
    int first = 0, second = 0;
    std::thread a(loop, none, LONG(DTERROR_NOT_AVAILABLE), &first);
    std::thread b(loop, invalid, LONG(DTERROR_INVALID_DATA), &second);
    a.join();
    b.join();
    EXPECT_EQ(first, 0);
    EXPECT_EQ(second, 0);
}

// Data in memory reaches the class as a file it reads through its handle.
TEST_F(EmblemClassTest, AnIconFileInMemoryLoadsThroughTheClass)
{
    const Bytes file = Writer().Element("s8mk", Bytes(256, 0)).Element("ics#", MonoPayload).Element("ic04", icns::EncodeArgbPayload(Bytes(1024, 0x80))).Build();
    ULONG count = 0;
    Object *o = program->IDataTypes->NewDTObject(nullptr, DTA_SourceType, DTST_MEMORY, DTA_SourceAddress, file.data(),
                                                  DTA_SourceSize, file.size(), DTA_GroupID, GID_PICTURE,
                                                  PDTA_WhichPicture, 1, PDTA_GetNumPictures, &count, TAG_DONE);
    ASSERT_NE(o, nullptr) << program->IDOS->IoErr();
    EXPECT_EQ(count, 2u);
    IPTR sourceType = 0;
    BitMapHeader *header = nullptr;
    program->IDataTypes->GetDTAttrs(o, DTA_SourceType, &sourceType, PDTA_BitMapHeader, &header, TAG_DONE);
    EXPECT_EQ(sourceType, DTST_FILE) << "memory reaches the class as a file";
    EXPECT_EQ(header->bmh_Width, 16);
    EXPECT_EQ(header->bmh_Depth, 32);
    program->IDataTypes->DisposeDTObject(o);

    // Another group than the data's is refused before any class is opened.
    EXPECT_EQ(program->IDataTypes->NewDTObject(nullptr, DTA_SourceType, DTST_MEMORY, DTA_SourceAddress, file.data(),
                                               DTA_SourceSize, file.size(), DTA_GroupID, MAKE_ID('s', 'o', 'u', 'n'),
                                               TAG_DONE),
              nullptr);
    EXPECT_EQ(program->IDOS->IoErr(), LONG(ERROR_OBJECT_WRONG_TYPE));
}

// What the class says of the element is a fact of the load: a program's
// OM_SET of it changes nothing.
TEST_F(EmblemClassTest, TheElementAttributesAreReadOnly)
{
    const std::string path = Write("one.icns", Writer().Element("ics#", MonoPayload).Build());
    Object *o = program->IDataTypes->NewDTObject(path.c_str(), TAG_DONE);
    ASSERT_NE(o, nullptr);
    program->IDataTypes->SetDTAttrs(o, nullptr, nullptr, EMBLEMA_ElementType, MAKE_ID('i', 'c', '1', '0'),
                                    EMBLEMA_PayloadFormat, EMBLEMPF_Png, TAG_DONE);
    IPTR type = 0, format = 0;
    program->IDataTypes->GetDTAttrs(o, EMBLEMA_ElementType, &type, EMBLEMA_PayloadFormat, &format, TAG_DONE);
    EXPECT_EQ(type, MAKE_ID('i', 'c', 's', '#'));
    EXPECT_EQ(format, EMBLEMPF_OneBit);
    program->IDataTypes->DisposeDTObject(o);
}

TEST_F(EmblemClassTest, ASuperclassThatRefusesMeansNoLoad)
{
    Library *library = program->IExec->OpenLibrary("datatypes/emblem.datatype", 52);
    ASSERT_NE(library, nullptr);
    auto main = reinterpret_cast<DTClassIFace *>(program->IExec->GetInterface(library, "main", 1, nullptr));
    Class *cl = main->ObtainEngine();
    const std::string path = Write("good.icns", Writer().Element("ics#", MonoPayload).Build());

    standin::ClearFaults();
    standin::FailAllocation(standin::Allocation::NewObject, 1);
    program->IDOS->SetIoErr(777);
    EXPECT_EQ(program->IIntuition->NewObject(cl, nullptr, DTA_Name, path.c_str(), DTA_SourceType, DTST_FILE, TAG_DONE),
              nullptr);
    EXPECT_EQ(program->IDOS->IoErr(), LONG(ERROR_NO_FREE_STORE)) << "the superclass's reason";
    EXPECT_EQ(standin::AllocationsMade(standin::Allocation::AllocVec), 0u);

    // A reason no load of the class gives: the class leaves it as it is
    // and sets none of its own.
    const std::string missing = path + ".missing";
    program->IDOS->SetIoErr(777);
    EXPECT_EQ(program->IIntuition->NewObject(cl, nullptr, DTA_Name, missing.c_str(), DTA_SourceType, DTST_FILE, TAG_DONE),
              nullptr);
    EXPECT_EQ(program->IDOS->IoErr(), LONG(ERROR_OBJECT_NOT_FOUND)) << "the superclass's reason, untouched by the class";
    EXPECT_EQ(standin::AllocationsMade(standin::Allocation::AllocVec), 0u);

    // The class names its files itself when a program names the class.
    Object *o = program->IIntuition->NewObject(cl, nullptr, DTA_Name, path.c_str(), DTA_SourceType, DTST_FILE, TAG_DONE);
    ASSERT_NE(o, nullptr);
    EXPECT_EQ(CountLive().files, 1);
    program->IIntuition->DisposeObject(o);

    program->IExec->DropInterface(main);
    program->IExec->CloseLibrary(library);
}

TEST_F(EmblemClassTest, SourcesOtherThanFilesAreNotImplemented)
{
    EXPECT_EQ(program->IDataTypes->NewDTObject("clip", DTA_SourceType, DTST_CLIPBOARD, DTA_BaseName, "emblem", TAG_DONE),
              nullptr);
    EXPECT_EQ(program->IDOS->IoErr(), LONG(ERROR_NOT_IMPLEMENTED));
}

// A superclass that records what reaches it.
struct Spy {
    Class *cl;
    Object *o;
    Msg msg;
    int calls;
};
Spy spy;

IPTR SpyDispatcher(Class *cl, Object *o, Msg msg)
{
    spy = {cl, o, msg, spy.calls + 1};
    return 0x5A5A;
}

TEST_F(EmblemClassTest, EveryOtherMethodGoesToTheSuperclassUnchanged)
{
    testing_support::WiredClass wired(*program);
    Class super{};
    super.cl_Dispatcher.h_Entry = SpyDispatcher;
    wired.cl.cl_Super = &super;
    Object *o = reinterpret_cast<Object *>(&wired);  // never looked at
    opGet get = {OM_GET, DTA_ObjName, nullptr};
    _Msg dispose = {OM_DISPOSE};
    opSet set = {OM_SET, nullptr, nullptr};
    pdtBlitPixelArray blit = {PDTM_READPIXELARRAY, nullptr, 0, 0, 0, 0, 0, 0};
    for (Msg msg : {reinterpret_cast<Msg>(&get), &dispose, reinterpret_cast<Msg>(&set), reinterpret_cast<Msg>(&blit)}) {
        spy = {};
        EXPECT_EQ(ClassDispatcher(&wired.cl, o, msg), 0x5A5Au);
        EXPECT_EQ(spy.calls, 1);
        EXPECT_EQ(spy.cl, &super);
        EXPECT_EQ(spy.o, o);
        EXPECT_EQ(spy.msg, msg);
    }
}

// A picture of a nested family says which, and takes its mask from its
// own family.
TEST_F(EmblemClassTest, ANestedFamilysPictureSaysWhichAndIsMaskedByItsOwn)
{
    const std::string path = Write("families.icns", FamiliesFile());
    struct {
        ULONG picture, family;
        UBYTE alpha;
    } cases[] = {{0, EMBLEMFAM_Plain, 0x10}, {1, EMBLEMFAM_Dark, 0x80}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.picture);
        ULONG count = 0;
        Object *o = program->IDataTypes->NewDTObject(path.c_str(), PDTA_WhichPicture, c.picture, PDTA_GetNumPictures,
                                                     &count, TAG_DONE);
        ASSERT_NE(o, nullptr) << program->IDOS->IoErr();
        EXPECT_EQ(count, 2u);
        IPTR family = 99;
        program->IDataTypes->GetDTAttrs(o, EMBLEMA_Family, &family, TAG_DONE);
        EXPECT_EQ(family, c.family);
        BitMapHeader *header = nullptr;
        program->IDataTypes->GetDTAttrs(o, PDTA_BitMapHeader, &header, TAG_DONE);
        const std::vector<uint8_t> rgba = testing_support::ReadRgba(*program, o, *header);
        EXPECT_EQ(rgba[3], c.alpha);
        program->IDataTypes->DisposeDTObject(o);
    }
}

// A header-only load answers every question a whole load does, holds no
// pixels, and reads a PNG payload's header alone: its damaged pixels pass.
TEST_F(EmblemClassTest, AHeaderOnlyLoadAnswersAsAWholeLoadWithoutPixels)
{
    Bytes argb16(16 * 16 * 4), argb32(32 * 32 * 4);
    for (size_t i = 0; i < argb32.size(); i++)
        argb32[i] = uint8_t(i * 7 + 3);
    std::copy(argb32.begin(), argb32.begin() + long(argb16.size()), argb16.begin());
    Bytes brokenPng = icns::EncodePngFromArgb(32, 32, argb32);
    brokenPng[brokenPng.size() - 20] ^= 0xFF;  // inside IDAT, past the header
    Writer writer;
    writer.Element("ics#", MonoPayload)
        .Element("icl8", Bytes(32 * 32, 9))
        .Element("ICN#", Bytes(256, 0xFF))
        .Element("is32", icns::EncodeChannels(argb16, false))
        .Element("s8mk", Bytes(256, 0x80))
        .Element("ic04", icns::EncodeArgbPayload(argb16))
        .Element("ic12", icns::EncodeJp2FromArgb(32, 32, argb32))
        .Element("ic11", icns::EncodePngFromArgb(32, 32, argb32))
        .Element("ic13", brokenPng);
    const std::string path = Write("mixed.icns", writer.Build());

    for (ULONG k = 0; k < 8; k++) {
        SCOPED_TRACE(k);
        const testing_support::Picture whole = testing_support::ReadPicture(*program, path, k);
        const testing_support::Picture header = testing_support::ReadPicture(*program, path, k, true);
        ASSERT_EQ(header.code, 0);
        EXPECT_TRUE(header.rgba.empty()) << "no pixels to read back";
        if (k == 7) {
            EXPECT_EQ(whole.code, LONG(DTERROR_INVALID_DATA)) << "the damage is found by decoding";
        } else {
            ASSERT_EQ(whole.code, 0);
            EXPECT_FALSE(whole.rgba.empty());
        }
        EXPECT_EQ(header.header.bmh_Width, k == 7 ? 32 : whole.header.bmh_Width);
        if (k == 7)
            continue;
        EXPECT_EQ(header.header.bmh_Height, whole.header.bmh_Height);
        EXPECT_EQ(header.header.bmh_Depth, whole.header.bmh_Depth);
        EXPECT_EQ(header.header.bmh_Masking, whole.header.bmh_Masking);
        EXPECT_EQ(header.numColors, whole.numColors);
        EXPECT_EQ(header.elementType, whole.elementType);
        EXPECT_EQ(header.payloadFormat, whole.payloadFormat);
    }
    EXPECT_EQ(CountLive(), NothingAlive);
}

// The element a picture came from, as the file holds it: a program copies a
// payload from there.
TEST_F(EmblemClassTest, ThePicturesElementSaysWhereItsPayloadIs)
{
    Writer writer;
    writer.Element("ics#", MonoPayload).Element("ic11", icns::EncodePngFromArgb(32, 32, Bytes(32 * 32 * 4, 0x40)));
    const Bytes file = writer.Build();
    const std::string path = Write("two.icns", file);
    Object *o = program->IDataTypes->NewDTObject(path.c_str(), PDTA_WhichPicture, 1, EMBLEMA_HeaderOnly, TRUE, TAG_DONE);
    ASSERT_NE(o, nullptr);
    const EmblemElement *element = nullptr;
    ASSERT_EQ(program->IDataTypes->GetDTAttrs(o, EMBLEMA_Element, &element, TAG_DONE), 1u);
    EXPECT_EQ(element->ee_Offset, writer.Offsets()[1]);
    EXPECT_EQ(element->ee_Type, icns::TypeCode("ic11"));
    EXPECT_EQ(element->ee_Length, file.size() - size_t(writer.Offsets()[1]));
    EXPECT_EQ(element->ee_FamilyKind, ULONG(EMBLEMFAM_Plain));
    program->IDataTypes->DisposeDTObject(o);
    EXPECT_EQ(CountLive(), NothingAlive);
}

// A load hands out the payload it read, for the caller to free: a whole
// one what it decoded, a header-only one the whole payload undecoded; a
// failed load hands out none.
TEST_F(EmblemClassTest, ALoadHandsOutThePayloadItRead)
{
    const Bytes png = icns::EncodePngFromArgb(32, 32, Bytes(32 * 32 * 4, 0x40));
    const Bytes channels = icns::EncodeChannels(Bytes(16 * 16 * 4, 0x80), false);
    const std::string path = Write("two.icns", Writer().Element("ic11", png).Element("is32", channels).Build());
    const Bytes cut(png.begin(), png.begin() + 40);  // its header whole, its image data not
    const std::string bad = Write("bad.icns", Writer().Element("ic11", cut).Build());
    struct {
        const std::string &file;
        ULONG picture;
        BOOL headerOnly;
        const Bytes *payload;  // NULL: none handed out
    } cases[] = {
        {path, 0, FALSE, &channels}, {path, 1, FALSE, &png}, {path, 1, TRUE, &png}, {path, 0, TRUE, &channels},
        {bad, 0, FALSE, nullptr}, {bad, 0, TRUE, &cut},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::to_string(c.picture) + (c.headerOnly ? " header only" : ""));
        UBYTE *payload = reinterpret_cast<UBYTE *>(1);
        Object *o = program->IDataTypes->NewDTObject(c.file.c_str(), PDTA_WhichPicture, c.picture, EMBLEMA_HeaderOnly, c.headerOnly,
                                                     EMBLEMA_GetPayload, &payload, TAG_DONE);
        EXPECT_EQ(o != nullptr, c.payload != nullptr);
        ASSERT_EQ(payload != nullptr, c.payload != nullptr);
        if (payload) {
            EXPECT_TRUE(Bytes(payload, payload + c.payload->size()) == *c.payload);
            program->IExec->FreeVec(payload);
        }
        program->IDataTypes->DisposeDTObject(o);
        EXPECT_EQ(CountLive(), NothingAlive);
    }
}

// A directory handed back is checked whole before any of it is used: each
// field altered, the load finds what a walk of the file finds, the same
// picture with the same alpha, or no picture where the walk finds none.
TEST_F(EmblemClassTest, AnAlteredDirectoryIsRefusedAndTheFileWalked)
{
    const std::string path = Write("families.icns", FamiliesFile());
    struct Seen {
        LONG code;
        IPTR family;
        UBYTE alpha;
    };
    auto load = [&](ULONG picture, const EmblemDirectory *known, EmblemDirectory **made) {
        ULONG count = 0;
        Object *o = program->IDataTypes->NewDTObject(path.c_str(), PDTA_WhichPicture, picture, PDTA_GetNumPictures, &count,
                                                     EMBLEMA_KnownDirectory, known, made ? Tag(EMBLEMA_GetDirectory) : Tag(TAG_IGNORE),
                                                     made, TAG_DONE);
        Seen seen{o ? 0 : program->IDOS->IoErr(), 99, 0};
        if (o) {
            BitMapHeader *header = nullptr;
            program->IDataTypes->GetDTAttrs(o, EMBLEMA_Family, &seen.family, PDTA_BitMapHeader, &header, TAG_DONE);
            seen.alpha = testing_support::ReadRgba(*program, o, *header)[3];
            program->IDataTypes->DisposeDTObject(o);
        }
        return seen;
    };
    EmblemDirectory *directory = nullptr;
    ASSERT_EQ(load(0, nullptr, &directory).code, 0);
    ASSERT_NE(directory, nullptr);
    ASSERT_EQ(directory->ed_Pictures, 2u);
    ASSERT_EQ(directory->ed_Masks, 2u);
    ASSERT_EQ(directory->ed_Families, 1u);
    const Bytes original(reinterpret_cast<UBYTE *>(directory), reinterpret_cast<UBYTE *>(directory) + directory->ed_Size);
    program->IExec->FreeVec(directory);
    auto element = [](Bytes &block, size_t n) {
        return reinterpret_cast<EmblemElement *>(block.data() + sizeof(EmblemDirectory)) + n;
    };
    const struct {
        const char *what;
        ULONG picture;
        std::function<void(Bytes &)> alter;
    } cases[] = {
        {"a negative offset", 0, [&](Bytes &b) { element(b, 0)->ee_Offset = -64; }},
        {"an offset past the file", 0, [&](Bytes &b) { element(b, 0)->ee_Offset = 1 << 20; }},
        {"a family kind there is none of", 1, [&](Bytes &b) { element(b, 1)->ee_FamilyKind = 77; }},
        {"a nested picture said to be the file's own", 1, [&](Bytes &b) { element(b, 1)->ee_Family = 0, element(b, 1)->ee_FamilyKind = 0; }},
        {"the file's own picture said to be nested", 0, [&](Bytes &b) { element(b, 0)->ee_Family = 1, element(b, 0)->ee_FamilyKind = EMBLEMFAM_Dark; }},
        {"the nested mask said to be the file's own", 1, [&](Bytes &b) { element(b, 3)->ee_Family = 0, element(b, 3)->ee_FamilyKind = 0; }},
        {"a mask in a picture's place", 0, [&](Bytes &b) { *element(b, 0) = *element(b, 2); }},
        {"a family that is no family element", 1, [&](Bytes &b) { element(b, 4)->ee_Type = icns::TypeCode("is32"); }},
        {"a family elsewhere", 1, [&](Bytes &b) { element(b, 4)->ee_Offset = 8; }},
        {"a family count past the block", 1, [&](Bytes &b) { reinterpret_cast<EmblemDirectory *>(b.data())->ed_Families = 9; }},
        {"reserved bits set", 0, [&](Bytes &b) { reinterpret_cast<EmblemDirectory *>(b.data())->ed_Reserved = 1; }},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        Bytes altered = original;
        c.alter(altered);
        const Seen walked = load(c.picture, nullptr, nullptr);
        const Seen seen = load(c.picture, reinterpret_cast<const EmblemDirectory *>(altered.data()), nullptr);
        EXPECT_EQ(seen.code, walked.code);
        EXPECT_EQ(seen.family, walked.family);
        EXPECT_EQ(seen.alpha, walked.alpha);
        EXPECT_EQ(CountLive(), NothingAlive);
    }
}

}  // namespace
