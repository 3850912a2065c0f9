// What a viewer shows of a file when the program names no picture: picture
// 0, unless the user's Emblem/WhichPicture asks for the largest or a size;
// a picture the program names always wins.
#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <utility>

#include "format/emblem_attributes.h"

#include "tests/support/platform_test.h"
#include "tests/support/written_icns.h"

namespace {

using icns::Bytes;
using testing_support::CountLive;
using testing_support::NothingAlive;

class PicturePreferenceTest : public testing_support::PlatformTest {
protected:
    void TearDown() override
    {
        ::unsetenv("Emblem_WhichPicture");
        PlatformTest::TearDown();
    }

    // The width and depth of what a load of the file shows; 0 when none loads.
    std::pair<ULONG, ULONG> Shown(const std::string &path, const char *preference, std::optional<ULONG> which = {})
    {
        if (preference)
            ::setenv("Emblem_WhichPicture", preference, 1);
        else
            ::unsetenv("Emblem_WhichPicture");
        Object *o = which ? program->IDataTypes->NewDTObject(path.c_str(), PDTA_WhichPicture, *which, TAG_DONE)
                          : program->IDataTypes->NewDTObject(path.c_str(), TAG_DONE);
        if (!o)
            return {0, 0};
        BitMapHeader *header = nullptr;
        IPTR element = 0;
        program->IDataTypes->GetDTAttrs(o, PDTA_BitMapHeader, &header, EMBLEMA_ElementType, &element, TAG_DONE);
        const std::pair<ULONG, ULONG> shown = {header->bmh_Width, ULONG(element)};
        program->IDataTypes->DisposeDTObject(o);
        return shown;
    }
};

TEST_F(PicturePreferenceTest, TheUserMayAskForTheLargestOrASize)
{
    // A classic file: picture 0 is one-bit; it32 is the largest.
    const std::string path = Write("classic.icns", icns::Writer()
                                                       .Element("ICN#", Bytes(256, 0x5A))
                                                       .Element("il32", icns::EncodeChannels(testing_support::IconPixels(32, 32, 1), false))
                                                       .Element("it32", icns::EncodeChannels(testing_support::IconPixels(128, 128, 2), true))
                                                       .Element("ics#", Bytes(64, 0x0F))
                                                       .Build());
    const ULONG mono = icns::TypeCode("ICN#"), deep = icns::TypeCode("il32"), largest = icns::TypeCode("it32");
    const struct {
        const char *preference;
        std::optional<ULONG> which;
        std::pair<ULONG, ULONG> shown;
    } cases[] = {
        {nullptr, {}, {32, mono}},
        {"first", {}, {32, mono}},
        {"largest", {}, {128, largest}},
        {"Largest", {}, {128, largest}},
        {"LARGEST", {}, {128, largest}},
        {"largest\n", {}, {128, largest}},
        {"FIRST", {}, {32, mono}},
        {"32", {}, {32, deep}},
        {"16", {}, {16, icns::TypeCode("ics#")}},
        {"64", {}, {32, mono}},
        {"big", {}, {32, mono}},
        {"largest", 0, {32, mono}},
        {"largest", 3, {16, icns::TypeCode("ics#")}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.preference ? c.preference : "(unset)") + (c.which ? ", picture named" : ""));
        EXPECT_EQ(Shown(path, c.preference, c.which), c.shown);
    }
    // The variable's name is matched without regard to case too.
    ::setenv("EMBLEM_WHICHPICTURE", "largest", 1);
    EXPECT_EQ(Shown(path, nullptr), std::make_pair(ULONG(128), largest));
    ::unsetenv("EMBLEM_WHICHPICTURE");
    EXPECT_EQ(CountLive(), NothingAlive);
}

}  // namespace
