// Writing through DTM_WRITE as programs do: SaveDTObjectA on objects made
// from pixels or loaded from icns files, and the file read back through the
// class, element by element.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>

#include "format/emblem_attributes.h"
#include "tests/support/picture_reader.h"
#include "tests/support/platform_test.h"
#include "tests/support/written_icns.h"

namespace {

using icns::Bytes;
using testing_support::CountLive;
using testing_support::NothingAlive;
using testing_support::PlatformTest;
using testing_support::ReadElements;
using testing_support::TypesOf;

class IcnsWriterTest : public PlatformTest {
protected:
    struct Saved {
        ULONG result;
        LONG code;
        ULONG cause;
        ULONG leftOut;
        Bytes file;  // empty when no file is there
    };

    Saved Save(Object *o, std::vector<TagItem> tags = {}, const std::string &name = "out.icns")
    {
        Saved saved{};
        const std::string path = dir.Path(name);
        saved.cause = saved.leftOut = 0xDEAD;
        tags.push_back({EMBLEMW_GetCause, TagValue(&saved.cause)});
        tags.push_back({EMBLEMW_GetLeftOut, TagValue(&saved.leftOut)});
        tags.push_back({TAG_DONE, 0});
        program->IDOS->SetIoErr(0);
        saved.result = program->IDataTypes->SaveDTObjectA(o, nullptr, nullptr, path.c_str(), DTWM_RAW, FALSE, tags.data());
        saved.code = program->IDOS->IoErr();
        if (std::filesystem::exists(path))
            saved.file = testing_support::ReadFileBytes(path);
        return saved;
    }

    Object *Picture(ULONG size, unsigned seed = 1)
    {
        Object *o = testing_support::NewArgbPicture(*program, size, size, testing_support::IconPixels(size, size, seed));
        EXPECT_NE(o, nullptr);
        return o;
    }
};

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

}  // namespace
