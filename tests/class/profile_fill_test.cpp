// EMBLEMW_Fill through DTM_WRITE, as a program on the platform asks for
// it: every size of the profile made from the nearest larger picture, the
// dark family from its own, a picture of no element's size a source, and
// every block of the work refused in turn leaving nothing alive.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "codecs/resample.h"
#include "tests/support/strict_png.h"
#include "tests/support/writer_test.h"

namespace {

using icns::Bytes;
using testing_support::CountLive;
using testing_support::NothingAlive;
using testing_support::ReadElements;
using testing_support::TypesOf;

class ProfileFillTest : public testing_support::WriterTest {
protected:
    // The pictures written by a writer of its own, filled.
    Saved Fill(const std::vector<EmblemPicture> &plain, const std::vector<EmblemPicture> &dark, std::vector<TagItem> more,
               ULONG *made)
    {
        Object *writer = program->IDataTypes->NewDTObject(nullptr, DTA_SourceType, DTST_RAM, DTA_BaseName, "emblem", TAG_DONE);
        EXPECT_NE(writer, nullptr);
        std::vector<EmblemPicture> p = plain, d = dark;
        p.push_back({});
        d.push_back({});
        more.insert(more.end(), {{EMBLEMW_OwnPicture, FALSE},
                                 {EMBLEMW_Fill, TRUE},
                                 {EMBLEMW_Pictures, TagValue(p.data())},
                                 {EMBLEMW_DarkPictures, TagValue(d.data())},
                                 {EMBLEMW_GetMade, TagValue(made)}});
        const Saved saved = Save(writer, more);
        program->IDataTypes->DisposeDTObject(writer);
        return saved;
    }
};

TEST_F(ProfileFillTest, EverySizeFromTheNearestLargerPicture)
{
    Object *large = Picture(512, 3), *small = Picture(100, 4), *dark = Picture(64, 5);
    const struct {
        const char *what;
        std::vector<EmblemPicture> plain, dark;
        std::vector<TagItem> tags;
        ULONG made;
        const char *types;
    } cases[] = {
        {"one 512", {{large, 1, nullptr, 0}}, {}, {}, 9,
         "TOC is32 s8mk il32 l8mk ih32 h8mk it32 t8mk ic04 ic05 ic11 ic12 ic07 ic08 ic13 ic09 ic14"},
        {"upscaled", {{large, 1, nullptr, 0}}, {}, {{EMBLEMW_Upscale, TRUE}}, 10,
         "TOC is32 s8mk il32 l8mk ih32 h8mk it32 t8mk ic04 ic05 ic11 ic12 ic07 ic08 ic13 ic09 ic14 ic10"},
        {"100 x 100, of no element's size, a source", {{small, 1, nullptr, 0}}, {}, {{EMBLEMW_Profile, EMBLEMPROFILE_Modern}}, 4,
         "TOC ic04 ic05 ic11 ic12"},
        {"the dark family from its own", {{large, 1, nullptr, 0}}, {{dark, 2, nullptr, 0}}, {{EMBLEMW_Profile, EMBLEMPROFILE_Modern}},
         11, "TOC ic04 ic05 ic11 ic12 ic07 ic08 ic13 ic09 ic14 dark [ic04 ic05 ic11 ic12]"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        ULONG made = 0;
        const Saved saved = Fill(c.plain, c.dark, c.tags, &made);
        ASSERT_EQ(saved.result, 1u) << saved.code;
        EXPECT_EQ(TypesOf(ReadElements(saved.file)), c.types);
        EXPECT_EQ(made, c.made);
    }
    // Too small for every size: refused, not an empty file; upscaled, whole.
    Object *tiny = Picture(10, 6);
    ULONG made = 0;
    const Saved nothing = Fill({{tiny, 1, nullptr, 0}}, {}, {}, &made);
    EXPECT_EQ(nothing.result, 0u);
    EXPECT_EQ(nothing.cause, EMBLEMWC_NoKind);
    EXPECT_TRUE(nothing.file.empty());
    const Saved upscaled = Fill({{tiny, 1, nullptr, 0}}, {}, {{EMBLEMW_Upscale, TRUE}}, &made);
    EXPECT_EQ(upscaled.result, 1u);
    EXPECT_EQ(made, 11u);
    program->IDataTypes->DisposeDTObject(tiny);
    // Without the fill, 100 x 100 is refused as before.
    const EmblemPicture alone[] = {{small, 1, nullptr, 0}, {}};
    Object *writer = program->IDataTypes->NewDTObject(nullptr, DTA_SourceType, DTST_RAM, DTA_BaseName, "emblem", TAG_DONE);
    const Saved refused = Save(writer, {{EMBLEMW_OwnPicture, FALSE}, {EMBLEMW_Pictures, TagValue(alone)}});
    EXPECT_EQ(refused.cause, EMBLEMWC_NoKind);
    program->IDataTypes->DisposeDTObject(writer);
    for (Object *o : {large, small, dark})
        program->IDataTypes->DisposeDTObject(o);
    EXPECT_EQ(CountLive(), NothingAlive);
}

// A size made reads back as the resampler makes it of the picture given.
TEST_F(ProfileFillTest, AMadeSizeIsTheResampledPicture)
{
    const Bytes argb = testing_support::IconPixels(256, 256, 7);
    Object *o = testing_support::NewArgbPicture(*program, 256, 256, argb);
    ULONG made = 0;
    const Saved saved = Fill({{o, 1, nullptr, 0}}, {}, {{EMBLEMW_Profile, EMBLEMPROFILE_Modern}}, &made);
    ASSERT_EQ(saved.result, 1u);
    Bytes expected(128 * 128 * 4);
    std::vector<double> scratch(ResizeScratchBytes(256, 256, 128, 128) / sizeof(double) + 1);
    ResizePixels(argb.data(), 256, 256, expected.data(), 128, 128, 0, scratch.data());
    const auto elements = ReadElements(saved.file);
    ASSERT_EQ(elements[5].type, "ic07");
    uint32_t width = 0, height = 0;
    std::string why;
    EXPECT_EQ(testing_support::DecodePngStrictly(elements[5].payload.data(), elements[5].payload.size(), &width, &height, &why),
              testing_support::ArgbToRgba(expected))
        << why;
    program->IDataTypes->DisposeDTObject(o);
    EXPECT_EQ(CountLive(), NothingAlive);
}

TEST_F(ProfileFillTest, EveryBlockRefusedInTurnLeavesNothing)
{
    Object *o = Picture(256, 8);
    ULONG made = 0;
    const Saved whole = Fill({{o, 1, nullptr, 0}}, {}, {}, &made);
    ASSERT_EQ(whole.result, 1u);
    ExpectEveryBlockRefusedInTurn(
        [&] {
            made = 0xDEAD;
            const Saved saved = Fill({{o, 1, nullptr, 0}}, {}, {}, &made);
            EXPECT_EQ(made, saved.result ? 7u : 0u);
            return saved;
        },
        whole, 10);
    program->IDataTypes->DisposeDTObject(o);
    EXPECT_EQ(CountLive(), NothingAlive);
}

}  // namespace

namespace {

// The resampler's weights are doubles: the same bytes on every CPU, the
// platform's own included (the PowerPC suite runs this too).
TEST_F(ProfileFillTest, TheSameBytesOnEveryCpu)
{
    Object *o = Picture(256, 9);
    ULONG made = 0;
    const Saved saved = Fill({{o, 1, nullptr, 0}}, {}, {}, &made);
    ASSERT_EQ(saved.result, 1u);
    uint64_t hash = 14695981039346656037ull;  // FNV-1a
    for (uint8_t byte : saved.file)
        hash = (hash ^ byte) * 1099511628211ull;
    EXPECT_EQ(saved.file.size(), 136103u);
    EXPECT_EQ(hash, 17005333627668240320ull);

    program->IDataTypes->DisposeDTObject(o);
    EXPECT_EQ(CountLive(), NothingAlive);
}

}  // namespace
