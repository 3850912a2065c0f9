// Writing through DTM_WRITE as programs do: SaveDTObjectA on objects made
// from pixels or loaded from icns files, and the file read back through the
// class, element by element.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>

#include "codecs/palettes.h"
#include "format/emblem_attributes.h"
#include "standin/faults.h"
#include "standin/services.h"
#include "tests/support/picture_reader.h"
#include "tests/support/platform_test.h"
#include "tests/support/writer_test.h"
#include "tests/support/written_icns.h"

namespace {

using icns::Bytes;
using testing_support::CountLive;
using testing_support::NothingAlive;
using testing_support::PlatformTest;
using testing_support::ReadElements;
using testing_support::TypesOf;

using IcnsWriterTest = testing_support::WriterTest;

struct Slot {
    ULONG size, scale;
};

// Every size and scale a kind holds, written in one file: each picture
// element reads back through the class to the pixels it was made from,
// colour and alpha, whatever its coding.
TEST_F(IcnsWriterTest, EverySizeAndScaleReadsBackExactly)
{
    const std::vector<Slot> slots = {{16, 1}, {32, 1}, {48, 1}, {128, 1}, {256, 1}, {512, 1},
                                     {1024, 1}, {32, 2}, {64, 2}, {256, 2}, {512, 2}};
    std::map<std::pair<ULONG, ULONG>, Bytes> pixels;
    std::vector<Object *> objects;
    std::vector<EmblemPicture> list;
    for (size_t i = 0; i < slots.size(); i++) {
        const Slot &slot = slots[i];
        pixels[{slot.size, slot.scale}] = testing_support::IconPixels(slot.size, slot.size, unsigned(i + 1));
        objects.push_back(testing_support::NewArgbPicture(*program, slot.size, slot.size, pixels[{slot.size, slot.scale}]));
        ASSERT_NE(objects.back(), nullptr);
        if (i > 0)
            list.push_back({objects.back(), slot.scale, nullptr, 0});
    }
    list.push_back({nullptr, 0, nullptr, 0});
    const Saved saved = Save(objects[0], {{EMBLEMW_Pictures, TagValue(list.data())}});
    ASSERT_EQ(saved.result, 1u) << saved.code;
    EXPECT_EQ(saved.cause, EMBLEMWC_None);
    EXPECT_EQ(saved.leftOut, 0u);
    for (Object *o : objects)
        program->IDataTypes->DisposeDTObject(o);

    EXPECT_EQ(TypesOf(ReadElements(saved.file)),
              "TOC is32 s8mk il32 l8mk ih32 h8mk it32 t8mk ic04 ic05 ic11 ic12 ic07 ic08 ic13 ic09 ic14 ic10");
    const std::map<std::string, Slot> slotOf = {
        {"is32", {16, 1}}, {"il32", {32, 1}}, {"ih32", {48, 1}},  {"it32", {128, 1}}, {"ic04", {16, 1}},
        {"ic05", {32, 1}}, {"ic11", {32, 2}}, {"ic12", {64, 2}},  {"ic07", {128, 1}}, {"ic08", {256, 1}},
        {"ic13", {256, 2}}, {"ic09", {512, 1}}, {"ic14", {512, 2}}, {"ic10", {1024, 1}}};
    const std::string path = dir.Path("out.icns");
    ULONG count = 0;
    for (ULONG index = 0;; index++) {
        const testing_support::Picture picture = testing_support::ReadPicture(*program, path, index);
        if (!picture.object) {
            EXPECT_EQ(picture.code, LONG(DTERROR_NOT_AVAILABLE));
            break;
        }
        count++;
        const std::string type = {char(picture.elementType >> 24), char(picture.elementType >> 16),
                                  char(picture.elementType >> 8), char(picture.elementType)};
        SCOPED_TRACE(type);
        const Slot slot = slotOf.at(type);
        EXPECT_EQ(picture.rgba, testing_support::ArgbToRgba(pixels.at({slot.size, slot.scale})));
    }
    EXPECT_EQ(count, slotOf.size());
    EXPECT_EQ(CountLive(), NothingAlive);
}


std::string TypeName(ULONG type)
{
    return {char(type >> 24), char(type >> 16), char(type >> 8), char(type)};
}

// Which elements each profile makes of each picture, in the file's order,
// the table of contents naming every element that follows it.
TEST_F(IcnsWriterTest, EachProfileWritesItsElementsInOrder)
{
    const struct {
        const char *what;
        ULONG profile;
        std::vector<ULONG> plain, dark;
        bool tableOfContents;
        const char *types;
    } cases[] = {
        {"every", EMBLEMPROFILE_Every, {256, 16, 128, 48, 32}, {}, true,
         "TOC is32 s8mk il32 l8mk ih32 h8mk it32 t8mk ic04 ic05 ic07 ic08"},
        {"modern", EMBLEMPROFILE_Modern, {16, 32, 128, 256}, {}, true, "TOC ic04 ic05 ic07 ic08"},
        {"legacy", EMBLEMPROFILE_Legacy, {16, 32, 48, 128}, {}, true,
         "TOC ics# ics4 ics8 is32 s8mk ICN# icl4 icl8 il32 l8mk ich# ich4 ich8 ih32 h8mk it32 t8mk ic04 ic05 ic07"},
        {"no table of contents", EMBLEMPROFILE_Every, {16}, {}, false, "is32 s8mk ic04"},
        {"a dark family", EMBLEMPROFILE_Every, {16, 256}, {16}, true, "TOC is32 s8mk ic04 ic08 dark [is32 s8mk ic04]"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<Object *> objects;
        std::vector<EmblemPicture> plain, dark;
        for (ULONG size : c.plain) {
            objects.push_back(Picture(size));
            plain.push_back({objects.back(), 1, nullptr, 0});
        }
        for (ULONG size : c.dark) {
            objects.push_back(Picture(size, 7));
            dark.push_back({objects.back(), 1, nullptr, 0});
        }
        plain.push_back({});
        dark.push_back({});
        const Saved saved = Save(plain[0].ep_Object, {{EMBLEMW_Profile, c.profile},
                                                      {EMBLEMW_Pictures, TagValue(plain.data() + 1)},
                                                      {EMBLEMW_DarkPictures, TagValue(dark.data())},
                                                      {EMBLEMW_TableOfContents, c.tableOfContents}});
        for (Object *o : objects)
            program->IDataTypes->DisposeDTObject(o);
        ASSERT_EQ(saved.result, 1u) << saved.code;
        const auto elements = ReadElements(saved.file);
        EXPECT_EQ(TypesOf(elements), c.types);
        if (c.tableOfContents) {
            Bytes expected;
            for (size_t i = 1; i < elements.size(); i++) {
                expected.insert(expected.end(), elements[i].type.begin(), elements[i].type.end());
                icns::AppendBigEndian32(expected, uint32_t(elements[i].payload.size() + 8));
            }
            EXPECT_EQ(elements[0].payload, expected);
        }
        for (const auto &element : elements)
            if (element.type == "it32") {
                EXPECT_EQ(Bytes(element.payload.begin(), element.payload.begin() + 4), Bytes(4, 0)) << "its leading word";
            }
    }
    EXPECT_EQ(CountLive(), NothingAlive);
}

// The classic kinds of the oldest systems: colours of their palettes stay
// as they are and the mask is the alpha's high bit (a colour between them
// goes to the nearest, below).
TEST_F(IcnsWriterTest, LegacyKindsHoldThePictureInTheirPalettes)
{
    const struct {
        const char *type;
        const ColorRegister *palette;
        int colours;
    } kinds[] = {{"ICN#", MonoPalette, 2}, {"icl4", Mac16Palette, 16}, {"icl8", Mac256Palette.data(), 256}};
    for (const auto &kind : kinds) {
        SCOPED_TRACE(kind.type);
        Bytes argb(32 * 32 * 4);
        for (int i = 0; i < 32 * 32; i++) {
            const ColorRegister c = kind.palette[(i * 7) % kind.colours];
            const uint8_t alpha = i % 5 == 0 ? 0x00 : i % 5 == 1 ? 0x7F : i % 5 == 2 ? 0x80 : 0xFF;
            argb[i * 4] = alpha, argb[i * 4 + 1] = c.red, argb[i * 4 + 2] = c.green, argb[i * 4 + 3] = c.blue;
        }
        Object *o = testing_support::NewArgbPicture(*program, 32, 32, argb);
        const Saved saved = Save(o, {{EMBLEMW_Profile, EMBLEMPROFILE_Legacy}});
        program->IDataTypes->DisposeDTObject(o);
        ASSERT_EQ(saved.result, 1u) << saved.code;
        bool found = false;
        for (ULONG index = 0; !found; index++) {
            const testing_support::Picture picture = testing_support::ReadPicture(*program, dir.Path("out.icns"), index);
            ASSERT_NE(picture.object, nullptr);
            if (TypeName(picture.elementType) != kind.type)
                continue;
            found = true;
            for (int i = 0; i < 32 * 32; i++) {
                const bool opaque = argb[i * 4] >= 0x80;
                Bytes want = {argb[i * 4 + 1], argb[i * 4 + 2], argb[i * 4 + 3], 0xFF};
                if (!opaque)
                    want = {0xFF, 0xFF, 0xFF, 0x00};  // white where the mask hides it
                EXPECT_EQ(Bytes(picture.rgba.begin() + i * 4, picture.rgba.begin() + i * 4 + 4), want) << i;
            }
        }
    }
    EXPECT_EQ(CountLive(), NothingAlive);
}

// What cannot be written is refused before a byte is: a clear code, why,
// no file left (SaveDTObjectA deletes it), nothing alive.
TEST_F(IcnsWriterTest, PicturesThatCannotBeWrittenAreRefused)
{
    const struct {
        const char *what;
        std::vector<Slot> pictures;  // the first is the object; size 0: no header
        ULONG profile;
        bool pixels;
        LONG code;
        ULONG cause;
    } cases[] = {
        {"a size no kind holds", {{20, 1}}, EMBLEMPROFILE_Every, true, DTERROR_COULDNT_SAVE, EMBLEMWC_NoKind},
        {"48 x 48 without the classic kinds", {{48, 1}}, EMBLEMPROFILE_Modern, true, DTERROR_COULDNT_SAVE, EMBLEMWC_NoKind},
        {"128 x 128 at twice the scale", {{128, 2}}, EMBLEMPROFILE_Every, true, DTERROR_COULDNT_SAVE, EMBLEMWC_NoKind},
        {"a scale of 3", {{16, 3}}, EMBLEMPROFILE_Every, true, DTERROR_COULDNT_SAVE, EMBLEMWC_NoKind},
        {"one good, one of no kind", {{16, 1}, {20, 1}}, EMBLEMPROFILE_Every, true, DTERROR_COULDNT_SAVE, EMBLEMWC_NoKind},
        {"no size", {{0, 1}}, EMBLEMPROFILE_Every, true, DTERROR_COULDNT_SAVE, EMBLEMWC_ZeroSize},
        {"no pixels", {{16, 1}}, EMBLEMPROFILE_Every, false, ERROR_REQUIRED_ARG_MISSING, EMBLEMWC_NoPixels},
        {"two pictures for one slot", {{32, 1}, {16, 1}, {16, 1}}, EMBLEMPROFILE_Every, true, ERROR_OBJECT_EXISTS,
         EMBLEMWC_SlotTaken},
        {"1024 at both scales, one ic10", {{1024, 1}, {1024, 2}}, EMBLEMPROFILE_Every, true, ERROR_OBJECT_EXISTS,
         EMBLEMWC_SlotTaken},
        {"a profile that is none", {{16, 1}}, 7, true, DTERROR_COULDNT_SAVE, EMBLEMWC_UnknownProfile},
        {"nothing but the writer", {{0, 1}}, EMBLEMPROFILE_Every, true, DTERROR_COULDNT_SAVE, EMBLEMWC_NoPictures},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<Object *> objects;
        std::vector<EmblemPicture> list;
        for (const Slot &slot : c.pictures) {
            const Bytes argb = testing_support::IconPixels(slot.size, slot.size, 3);
            objects.push_back(testing_support::NewArgbPicture(*program, c.pixels ? slot.size : 0, c.pixels ? slot.size : 0, argb));
            ASSERT_NE(objects.back(), nullptr);
            if (!c.pixels) {
                BitMapHeader *header = nullptr;
                program->IDataTypes->GetDTAttrs(objects.back(), PDTA_BitMapHeader, &header, TAG_DONE);
                header->bmh_Width = header->bmh_Height = UWORD(slot.size);
            }
            list.push_back({objects.back(), slot.scale, nullptr, 0});
        }
        list.push_back({});
        const bool writerOnly = c.cause == EMBLEMWC_NoPictures;
        const Saved saved = Save(objects[0], {{EMBLEMW_Profile, c.profile},
                                              {EMBLEMW_Scale, c.pictures[0].scale},
                                              {EMBLEMW_OwnPicture, !writerOnly},
                                              {EMBLEMW_Pictures, TagValue(list.data() + 1)}});
        for (Object *o : objects)
            program->IDataTypes->DisposeDTObject(o);
        EXPECT_EQ(saved.result, 0u);
        EXPECT_EQ(saved.code, c.code);
        EXPECT_EQ(saved.cause, c.cause);
        EXPECT_TRUE(saved.file.empty()) << "no file is left";
        EXPECT_EQ(CountLive(), NothingAlive);
    }
}

// A failure of the file or of memory at any point leaves its own code, no
// cause, no file and nothing alive.
TEST_F(IcnsWriterTest, AFailingDiskOrMemoryLeavesNoFile)
{
    std::vector<Object *> objects = {Picture(16), Picture(256)};
    const EmblemPicture list[] = {{objects[1], 1, nullptr, 0}, {}};
    const std::vector<TagItem> tags = {{EMBLEMW_Pictures, TagValue(list)}};
    const Saved whole = Save(objects[0], tags);
    ASSERT_EQ(whole.result, 1u);

    for (size_t offset : {size_t(0), size_t(100), whole.file.size() / 2, whole.file.size() - 1}) {
        SCOPED_TRACE("the disk full at " + std::to_string(offset));
        standin::FailWriteAt(int64_t(offset), ERROR_DISK_FULL);
        const Saved saved = Save(objects[0], tags);
        standin::ClearFaults();
        EXPECT_EQ(saved.result, 0u);
        EXPECT_EQ(saved.code, LONG(ERROR_DISK_FULL));
        EXPECT_EQ(saved.cause, EMBLEMWC_None);
        EXPECT_TRUE(saved.file.empty());
        // Written to memory, as the command writes, the same.
        standin::FailWriteAt(int64_t(offset), ERROR_DISK_FULL);
        const BPTR memory = standin::OpenMemoryOutput();
        TagItem listed[] = {{EMBLEMW_Pictures, TagValue(list)}, {TAG_DONE, 0}};
        dtWrite write = {DTM_WRITE, nullptr, memory, DTWM_RAW, listed};
        EXPECT_EQ(program->IIntuition->IDoMethodA(objects[0], &write), 0u);
        EXPECT_EQ(program->IDOS->IoErr(), LONG(ERROR_DISK_FULL));
        standin::ClearFaults();
        EXPECT_EQ(standin::TakeMemoryOutput(memory).size(), offset);
        standin::Close(memory);
    }
    ExpectEveryBlockRefusedInTurn([&] { return Save(objects[0], tags); }, whole, 5);
    for (Object *o : objects)
        program->IDataTypes->DisposeDTObject(o);
    EXPECT_EQ(CountLive(), NothingAlive);
}

// The platform has no deflate library: the class carries its own, so every
// kind is written booted with none of the optional libraries.
TEST_F(IcnsWriterTest, EveryKindIsWrittenWithOnlyThePlatformsOwnLibraries)
{
    EXPECT_EQ(program->IExec->OpenLibrary("deflate.library", 0), nullptr);
    EXPECT_EQ(program->IExec->OpenLibrary("openjpeg.library", 0), nullptr);
    std::vector<Object *> objects = {Picture(16), Picture(128), Picture(256)};
    EmblemPicture list[] = {{objects[1], 1, nullptr, 0}, {objects[2], 1, nullptr, 0}, {}};
    const Saved saved = Save(objects[0], {{EMBLEMW_Pictures, TagValue(list)}});
    ASSERT_EQ(saved.result, 1u);
    EXPECT_EQ(TypesOf(ReadElements(saved.file)), "TOC is32 s8mk it32 t8mk ic04 ic07 ic08");
    EXPECT_EQ(saved.leftOut, 0u);
    for (Object *o : objects)
        program->IDataTypes->DisposeDTObject(o);
    EXPECT_EQ(CountLive(), NothingAlive);
}

// A viewer's probe: no file, RAW answers TRUE and changes nothing. IFF goes
// to the superclass, which writes no ILBM here and says so.
TEST_F(IcnsWriterTest, TheProbeAndTheIffMode)
{
    Object *o = Picture(16);
    program->IDOS->SetIoErr(1234);
    dtWrite probe = {DTM_WRITE, nullptr, BNULL, DTWM_RAW, nullptr};
    EXPECT_EQ(program->IIntuition->IDoMethodA(o, &probe), 1u);
    EXPECT_EQ(program->IDOS->IoErr(), 1234);
    probe.dtw_Mode = DTWM_IFF;
    EXPECT_EQ(program->IIntuition->IDoMethodA(o, &probe), 0u);
    EXPECT_EQ(program->IDOS->IoErr(), LONG(ERROR_NOT_IMPLEMENTED));
    const std::string path = dir.Path("picture.iff");
    EXPECT_EQ(program->IDataTypes->SaveDTObjectA(o, nullptr, nullptr, path.c_str(), DTWM_IFF, FALSE, nullptr), 0u);
    EXPECT_EQ(program->IDOS->IoErr(), LONG(ERROR_NOT_IMPLEMENTED));
    EXPECT_FALSE(std::filesystem::exists(path));
    program->IDataTypes->DisposeDTObject(o);
    EXPECT_EQ(CountLive(), NothingAlive);
}

// A PNG an object was loaded from, or that a caller offers, is stored as it
// is when it is a whole, plain 8-bit RGBA PNG of exactly the picture's
// pixels; any other is encoded anew, to the same pixels.
TEST_F(IcnsWriterTest, AWholeRgbaPngIsStoredAsItIs)
{
    const Bytes argb = testing_support::IconPixels(256, 256, 5);
    const Bytes rgba = testing_support::ArgbToRgba(argb);
    const Bytes plain = icns::EncodePngFromArgb(256, 256, argb);
    std::vector<icns::PngChunk> chunks = icns::SplitPng(plain);
    chunks.insert(chunks.begin() + 1, icns::PngChunk{"tEXt", Bytes{'C', 'o', 'm', 'm', 'e', 'n', 't', 0, 'h', 'i'}, {}, {}});
    const Bytes withText = icns::JoinPng(chunks);
    Bytes rgb;
    for (size_t i = 0; i < argb.size(); i += 4)
        rgb.insert(rgb.end(), {argb[i + 1], argb[i + 2], argb[i + 3]});
    Bytes opaque = argb;
    for (size_t i = 0; i < opaque.size(); i += 4)
        opaque[i] = 0xFF;
    const Bytes rgbPng = icns::EncodePng({256, 256, 2, 8, rgb, {}, {}});

    const struct {
        const char *what;
        Bytes png;
        bool stored;
    } cases[] = {
        {"a plain RGBA PNG", plain, true},
        {"one with a text chunk", withText, true},
        {"an RGB PNG, which every reader decodes alike but is not stored", rgbPng, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        const std::string source = Write("source.icns", icns::Writer().Element("ic08", c.png).Build());
        Object *loaded = program->IDataTypes->NewDTObject(source.c_str(), TAG_DONE);
        ASSERT_NE(loaded, nullptr);
        const Saved saved = Save(loaded);
        program->IDataTypes->DisposeDTObject(loaded);
        ASSERT_EQ(saved.result, 1u) << saved.code;
        const auto elements = ReadElements(saved.file);
        ASSERT_EQ(TypesOf(elements), "TOC ic08");
        EXPECT_EQ(elements[1].payload == c.png, c.stored);
        const testing_support::Picture picture = testing_support::ReadPicture(*program, dir.Path("out.icns"));
        EXPECT_EQ(picture.rgba, c.stored ? rgba : testing_support::ArgbToRgba(opaque));
    }

    // Offered by the caller: stored only when it is of the object's pixels.
    Object *o = testing_support::NewArgbPicture(*program, 256, 256, argb);
    Object *other = Picture(256, 9);
    const EmblemPicture offered[] = {{o, 2, plain.data(), ULONG(plain.size())}, {}};
    const Bytes ofOther = icns::EncodePngFromArgb(256, 256, opaque);
    const EmblemPicture wrong[] = {{o, 2, ofOther.data(), ULONG(ofOther.size())}, {}};
    const Saved good = Save(other, {{EMBLEMW_Pictures, TagValue(offered)}});
    ASSERT_EQ(TypesOf(ReadElements(good.file)), "TOC ic08 ic13");
    EXPECT_EQ(ReadElements(good.file)[2].payload, plain);
    const Saved bad = Save(other, {{EMBLEMW_Pictures, TagValue(wrong)}});
    ASSERT_EQ(bad.result, 1u);
    EXPECT_NE(ReadElements(bad.file)[2].payload, ofOther);
    EXPECT_EQ(testing_support::ReadPicture(*program, dir.Path("out.icns"), 1).rgba, rgba);

    // Of the object's pixels, but a file some reader refuses or chokes on:
    // encoded afresh (the rules are the PNG layout's and the payload
    // check's, tested there). A profile of its usual size is no fault.
    auto with = [&](const icns::PngChunk &chunk) {
        std::vector<icns::PngChunk> changed = icns::SplitPng(plain);
        changed.insert(changed.begin() + 1, chunk);
        return icns::JoinPng(changed);
    };
    Bytes profile{'i', 'c', 'c', 0, 0};
    const Bytes stream = icns::ZlibStream(Bytes(3144, 'a'));
    profile.insert(profile.end(), stream.begin(), stream.end());
    const struct {
        const char *what;
        Bytes png;
        bool stored;
    } offers[] = {
        {"a PLTE of 4 bytes", with({"PLTE", Bytes(4, 1), {}, {}}), false},
        {"an iCCP of 3 KiB", with({"iCCP", profile, {}, {}}), true},
    };
    for (const auto &offer : offers) {
        SCOPED_TRACE(offer.what);
        const EmblemPicture list[] = {{o, 1, offer.png.data(), ULONG(offer.png.size())}, {}};
        const Saved saved = Save(other, {{EMBLEMW_Pictures, TagValue(list)}, {EMBLEMW_OwnPicture, FALSE}});
        ASSERT_EQ(saved.result, 1u) << saved.code;
        EXPECT_EQ(ReadElements(saved.file)[1].payload == offer.png, offer.stored);
        EXPECT_EQ(testing_support::ReadPicture(*program, dir.Path("out.icns")).rgba, rgba);
    }
    // Listed twice, the second time with its PNG: that listing's element
    // holds the PNG.
    const EmblemPicture twice[] = {{o, 1, nullptr, 0}, {o, 2, plain.data(), ULONG(plain.size())}, {}};
    const Saved both = Save(other, {{EMBLEMW_Pictures, TagValue(twice)}, {EMBLEMW_OwnPicture, FALSE}});
    ASSERT_EQ(TypesOf(ReadElements(both.file)), "TOC ic08 ic13");
    EXPECT_EQ(ReadElements(both.file)[2].payload, plain);
    program->IDataTypes->DisposeDTObject(o);
    program->IDataTypes->DisposeDTObject(other);
    EXPECT_EQ(CountLive(), NothingAlive);
}

// Any picture the class loads can be written, the one-bit and indexed ones
// too: each element reads back to the loaded picture's pixels; a size no
// kind holds is refused.
TEST_F(IcnsWriterTest, EveryPictureOfTheSampleWritesAgain)
{
    // The sample's JPEG 2000 pictures are read through the codec.
    Reboot(standin::BootOptions());
    const std::string sample = EMBLEM_SOURCE_DIR "/examples/sample.icns";
    ULONG count = 0, written = 0;
    for (ULONG index = 0; count == 0 || index < count; index++) {
        Object *o = program->IDataTypes->NewDTObject(sample.c_str(), PDTA_WhichPicture, index, PDTA_GetNumPictures, &count,
                                                     TAG_DONE);
        ASSERT_NE(o, nullptr);
        BitMapHeader *header = nullptr;
        IPTR type = 0;
        program->IDataTypes->GetDTAttrs(o, PDTA_BitMapHeader, &header, EMBLEMA_ElementType, &type, TAG_DONE);
        SCOPED_TRACE(TypeName(ULONG(type)));
        const std::vector<uint8_t> rgba = testing_support::ReadRgba(*program, o, *header);
        // Its picture alone: a list of no more pictures named.
        EmblemPicture alone[] = {{}};
        const Saved saved = Save(o, {{EMBLEMW_Pictures, TagValue(alone)}});
        program->IDataTypes->DisposeDTObject(o);
        const std::string name = TypeName(ULONG(type));
        const bool noKind = name == "icm#" || name == "icm4" || name == "icm8" || name == "icsb" || name == "icsB" ||
                            name == "icp6" || name == "sb24" || name == "SB24";
        if (noKind) {
            EXPECT_EQ(saved.cause, EMBLEMWC_NoKind);
            continue;
        }
        ASSERT_EQ(saved.result, 1u) << saved.code;
        written++;
        ULONG pictures = 0;
        for (ULONG picture = 0;; picture++, pictures++) {
            const testing_support::Picture back = testing_support::ReadPicture(*program, dir.Path("out.icns"), picture);
            if (!back.object)
                break;
            EXPECT_EQ(back.rgba, rgba) << TypeName(back.elementType);
        }
        EXPECT_GE(pictures, 1u);
    }
    EXPECT_EQ(count, 18u);
    EXPECT_EQ(written, 15u) << "all but the three 16 x 12 kinds";
    EXPECT_EQ(CountLive(), NothingAlive);
}

// Elements the writer makes nothing of go as they are after the plain
// icon's own, in order, named in the table of contents; one of a type the
// file holds otherwise is refused, and so is one with no payload.
TEST_F(IcnsWriterTest, OtherElementsAreKeptInOrder)
{
    Object *o = Picture(16);
    Object *dark = Picture(16, 4);
    const Bytes version = {0x42, 0x28, 0, 0}, name = {'A', 'p', 'p'};
    const EmblemRawElement others[] = {{icns::TypeCode("icnV"), version.data(), ULONG(version.size())},
                                       {icns::TypeCode("name"), name.data(), ULONG(name.size())},
                                       {0, nullptr, 0}};
    const EmblemPicture darkList[] = {{dark, 1, nullptr, 0}, {}};
    const Saved saved = Save(o, {{EMBLEMW_OtherElements, TagValue(others)}, {EMBLEMW_DarkPictures, TagValue(darkList)}});
    ASSERT_EQ(saved.result, 1u) << saved.code;
    const auto elements = ReadElements(saved.file);
    EXPECT_EQ(TypesOf(elements), "TOC is32 s8mk ic04 icnV name dark [is32 s8mk ic04]");
    EXPECT_EQ(elements[4].payload, version);
    EXPECT_EQ(elements[5].payload, name);
    for (const char *type : {"is32", "t8mk", "TOC ", "slct", "icns"}) {
        SCOPED_TRACE(type);
        const EmblemRawElement refused[] = {{icns::TypeCode(type), name.data(), ULONG(name.size())}, {0, nullptr, 0}};
        const Saved bad = Save(o, {{EMBLEMW_OtherElements, TagValue(refused)}});
        EXPECT_EQ(bad.code, LONG(DTERROR_COULDNT_SAVE));
        EXPECT_EQ(bad.cause, EMBLEMWC_OtherElementType);
    }
    const EmblemRawElement empty[] = {{icns::TypeCode("name"), name.data(), 0}, {0, nullptr, 0}};
    const Saved bad = Save(o, {{EMBLEMW_OtherElements, TagValue(empty)}});
    EXPECT_EQ(bad.code, LONG(DTERROR_COULDNT_SAVE)) << "a header alone reads back as damage";
    EXPECT_EQ(bad.cause, EMBLEMWC_EmptyElement);
    program->IDataTypes->DisposeDTObject(o);
    program->IDataTypes->DisposeDTObject(dark);
    EXPECT_EQ(CountLive(), NothingAlive);
}

// With EMBLEMW_Smallest a PNG the picture came with is stored only when the
// strongest encoding is no smaller.
TEST_F(IcnsWriterTest, TheSmallestKeepsTheSmallerPng)
{
    const Bytes argb = testing_support::IconPixels(256, 256, 6);
    std::vector<icns::PngChunk> chunks = icns::SplitPng(icns::EncodePngFromArgb(256, 256, argb));
    chunks.insert(chunks.begin() + 1, icns::PngChunk{"tEXt", Bytes(200000, 'x'), {}, {}});
    const Bytes padded = icns::JoinPng(chunks);
    Object *o = testing_support::NewArgbPicture(*program, 256, 256, argb);
    Object *first = Picture(16);
    const EmblemPicture list[] = {{o, 1, padded.data(), ULONG(padded.size())}, {}};
    const Saved stored = Save(first, {{EMBLEMW_Pictures, TagValue(list)}});
    EXPECT_EQ(ReadElements(stored.file).back().payload, padded);
    const Saved smallest = Save(first, {{EMBLEMW_Pictures, TagValue(list)}, {EMBLEMW_Smallest, TRUE}});
    const Bytes encoded = ReadElements(smallest.file).back().payload;
    EXPECT_LT(encoded.size(), padded.size() / 2);
    EXPECT_EQ(testing_support::ReadPicture(*program, dir.Path("out.icns"), 1).rgba, testing_support::ArgbToRgba(argb));
    const EmblemPicture small[] = {{o, 1, encoded.data(), ULONG(encoded.size())}, {}};
    const Saved again = Save(first, {{EMBLEMW_Pictures, TagValue(small)}, {EMBLEMW_Smallest, TRUE}});
    EXPECT_EQ(ReadElements(again.file).back().payload, encoded) << "no smaller encoding: stored";
    program->IDataTypes->DisposeDTObject(o);
    program->IDataTypes->DisposeDTObject(first);
    EXPECT_EQ(CountLive(), NothingAlive);
}

}  // namespace
