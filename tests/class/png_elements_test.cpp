// The PNG elements a write makes: a PNG given alone stored without being
// decoded, and decoded only where an element needs its pixels; and
// EMBLEMW_Smallest encoding each distinct picture once.
#include <gtest/gtest.h>
#include <zlib.h>

#include "standin/faults.h"
#include "tests/support/picture_reader.h"
#include "tests/support/strict_png.h"
#include "tests/support/writer_test.h"

namespace {

using icns::Bytes;
using testing_support::ReadElements;
using testing_support::TypesOf;

using PngElementsTest = testing_support::WriterTest;

TEST_F(PngElementsTest, APngGivenAloneIsStoredUndecodedAndDecodedWhereNeeded)
{
    const Bytes argb = testing_support::IconPixels(256, 256, 3);
    const Bytes png = icns::EncodePngFromArgb(256, 256, argb);
    // The PNG datatype refusing every decode: the PNG is only stored.
    standin::FailAllocation(standin::Allocation::PngDecoder, 1, true);
    const Saved stored = SaveList({Alone(png), Alone(png, 2)});
    standin::ClearFaults();
    ASSERT_EQ(stored.result, 1u) << stored.code;
    const auto elements = ReadElements(stored.file);
    ASSERT_EQ(TypesOf(elements), "TOC ic08 ic13");
    EXPECT_EQ(elements[1].payload, png);
    EXPECT_EQ(elements[2].payload, png);

    // Pictures whose elements need pixels: decoded, and read back alike.
    Bytes rgb;
    for (size_t i = 0; i < argb.size(); i += 4)
        rgb.insert(rgb.end(), {argb[i + 1], argb[i + 2], argb[i + 3]});
    const Bytes rgbPng = icns::EncodePng({256, 256, 2, 8, rgb, {}, {}});
    const Bytes small = testing_support::IconPixels(16, 16, 4);
    const Bytes smallPng = icns::EncodePngFromArgb(16, 16, small);
    const Saved decoded = SaveList({Alone(rgbPng), Alone(smallPng)});
    ASSERT_EQ(decoded.result, 1u) << decoded.code;
    const auto made = ReadElements(decoded.file);
    ASSERT_EQ(TypesOf(made), "TOC is32 s8mk ic04 ic08");
    EXPECT_NE(made[4].payload, rgbPng) << "an RGB PNG is encoded anew";
    EXPECT_EQ(testing_support::ReadPicture(*program, dir.Path("out.icns"), 0).rgba, testing_support::ArgbToRgba(small));
    Bytes opaque = testing_support::ArgbToRgba(argb);
    for (size_t i = 3; i < opaque.size(); i += 4)
        opaque[i] = 0xFF;
    EXPECT_EQ(testing_support::ReadPicture(*program, dir.Path("out.icns"), 1).rgba, opaque);
    EXPECT_EQ(testing_support::CountLive(), testing_support::NothingAlive);
}

TEST_F(PngElementsTest, TheSmallestEncodesEachDistinctPictureOnce)
{
    const Bytes argb = testing_support::IconPixels(256, 256, 8);
    Object *one = testing_support::NewArgbPicture(*program, 256, 256, argb);
    Object *same = testing_support::NewArgbPicture(*program, 256, 256, argb);
    const Saved plain = SaveList({{one, 1, nullptr, 0}, {same, 2, nullptr, 0}});
    const Saved smallest = SaveList({{one, 1, nullptr, 0}, {same, 2, nullptr, 0}}, {{EMBLEMW_Smallest, TRUE}});
    ASSERT_EQ(smallest.result, 1u) << smallest.code;
    const auto elements = ReadElements(smallest.file);
    ASSERT_EQ(TypesOf(elements), "TOC ic08 ic13");
    EXPECT_EQ(elements[1].payload, elements[2].payload);
    EXPECT_LE(elements[1].payload.size(), ReadElements(plain.file)[1].payload.size());
    uint32_t width = 0, height = 0;
    std::string why;
    EXPECT_EQ(testing_support::DecodePngStrictly(elements[1].payload.data(), elements[1].payload.size(), &width, &height, &why),
              testing_support::ArgbToRgba(argb))
        << why;
    ExpectEveryBlockRefusedInTurn(
        [&] { return SaveList({{one, 1, nullptr, 0}, {same, 2, nullptr, 0}}, {{EMBLEMW_Smallest, TRUE}}); }, smallest, 4);
    program->IDataTypes->DisposeDTObject(one);
    program->IDataTypes->DisposeDTObject(same);
    EXPECT_EQ(testing_support::CountLive(), testing_support::NothingAlive);
}

}  // namespace

namespace {

// The colour chunks of a PNG, in order.
std::vector<icns::PngChunk> ColourChunks(const Bytes &png)
{
    std::vector<icns::PngChunk> colours;
    for (const icns::PngChunk &chunk : icns::SplitPng(png))
        if (chunk.type == "iCCP" || chunk.type == "sRGB" || chunk.type == "gAMA" || chunk.type == "cHRM" ||
            chunk.type == "cICP")
            colours.push_back(chunk);
    return colours;
}

// A PNG with these chunks after its header.
Bytes WithChunks(const Bytes &png, const std::vector<icns::PngChunk> &added)
{
    std::vector<icns::PngChunk> chunks = icns::SplitPng(png);
    chunks.insert(chunks.begin() + 1, added.begin(), added.end());
    return icns::JoinPng(chunks);
}

}  // namespace

// Every PNG element of a picture holds the colour chunks of the PNG it
// came from, byte for byte: the one stored as it is, those encoded from a
// PNG of another kind, and every size made from it, by default and at
// the smallest.
TEST_F(PngElementsTest, EveryPngElementKeepsTheColoursOfItsSource)
{
    Bytes profile(600);
    for (size_t i = 0; i < profile.size(); i++)
        profile[i] = UBYTE(i * 7);
    Bytes iccp = {'A', 'd', 'o', 'b', 'e', ' ', 'R', 'G', 'B', 0, 0};
    const Bytes stream = icns::ZlibStream(profile);
    iccp.insert(iccp.end(), stream.begin(), stream.end());
    const icns::PngChunk gama = {"gAMA", {0, 0, 0xB1, 0x8F}, {}, {}};
    const icns::PngChunk chrm = {"cHRM", Bytes(32, 1), {}, {}};
    const Bytes argb = testing_support::IconPixels(128, 128, 4);
    icns::PngImage rgb16{128, 128, 6, 16, {}, {}, {}};
    for (size_t i = 0; i < argb.size(); i += 4)
        for (int c : {1, 2, 3, 0})
            rgb16.samples.insert(rgb16.samples.end(), {argb[i + size_t(c)], argb[i + size_t(c)]});
    const struct {
        const char *name;
        Bytes png;
        std::vector<icns::PngChunk> colours;
    } cases[] = {
        {"8-bit RGBA with a profile", WithChunks(icns::EncodePngFromArgb(128, 128, argb), {{"iCCP", iccp, {}, {}}}),
         {{"iCCP", iccp, {}, {}}}},
        {"16-bit with gamma and chromaticities", WithChunks(icns::EncodePng(rgb16), {gama, chrm}), {gama, chrm}},
    };
    for (const auto &c : cases) {
        for (BOOL smallest : {FALSE, TRUE}) {
            SCOPED_TRACE(std::string(c.name) + (smallest ? ", smallest" : ""));
            const Saved saved = SaveList({Alone(c.png)}, {{EMBLEMW_Fill, TRUE}, {EMBLEMW_Smallest, IPTR(smallest)}});
            ASSERT_EQ(saved.result, 1u) << saved.code;
            int pngs = 0;
            for (const auto &element : ReadElements(saved.file)) {
                if (element.payload.size() < 8 || element.payload[0] != 0x89)
                    continue;
                SCOPED_TRACE(element.type);
                pngs++;
                const auto colours = ColourChunks(element.payload);
                ASSERT_EQ(colours.size(), c.colours.size());
                for (size_t i = 0; i < colours.size(); i++) {
                    EXPECT_EQ(colours[i].type, c.colours[i].type);
                    EXPECT_EQ(colours[i].data, c.colours[i].data);
                }
                uint32_t width = 0, height = 0;
                std::string why;
                EXPECT_FALSE(testing_support::DecodePngStrictly(element.payload.data(), element.payload.size(), &width,
                                                                &height, &why)
                                 .empty())
                    << why;
            }
            EXPECT_EQ(pngs, 3) << "ic11, ic12 and ic07";
        }
    }
    EXPECT_EQ(testing_support::CountLive(), testing_support::NothingAlive);
}

// What is stored as it is decodes whole to IEND in the platform's PNG
// datatype, in libspng and libpng, to the picture's pixels; what any of
// them refuses to IEND is not stored: 1,001 text chunks are encoded anew,
// a bKGD before the palette, which the PNG datatype cannot decode either,
// is refused. A profile deflated with a 1 KiB window, which every reader
// takes, is stored.
TEST_F(PngElementsTest, WhatIsStoredAsItIsDecodesToIendEverywhere)
{
    const Bytes argb = testing_support::IconPixels(64, 64, 6);
    const Bytes rgba = testing_support::ArgbToRgba(argb);
    const std::vector<icns::PngChunk> plain = icns::SplitPng(icns::EncodePngFromArgb(64, 64, argb));
    auto with = [&](std::vector<icns::PngChunk> before, std::vector<icns::PngChunk> after = {}) {
        std::vector<icns::PngChunk> chunks = plain;
        chunks.insert(chunks.begin() + 1, before.begin(), before.end());
        chunks.insert(chunks.end() - 1, after.begin(), after.end());
        return icns::JoinPng(chunks);
    };
    Bytes profile(1960);
    for (size_t i = 0; i < profile.size(); i++)
        profile[i] = UBYTE((i * i) >> 3);
    Bytes iccp = {'p', 0, 0};
    {
        z_stream z{};
        deflateInit2(&z, 9, Z_DEFLATED, 10, 9, Z_DEFAULT_STRATEGY);
        Bytes out(deflateBound(&z, uLong(profile.size())));
        z.next_in = profile.data();
        z.avail_in = uInt(profile.size());
        z.next_out = out.data();
        z.avail_out = uInt(out.size());
        deflate(&z, Z_FINISH);
        iccp.insert(iccp.end(), out.begin(), out.begin() + long(z.total_out));
        deflateEnd(&z);
    }
    const icns::PngChunk palette = {"PLTE", Bytes(3, 9), {}, {}}, background = {"bKGD", Bytes(6, 0), {}, {}};
    const icns::PngChunk text = {"tEXt", Bytes{'n', 0, 'v'}, {}, {}};
    enum Outcome { Stored, Encoded, Refused };
    const struct {
        const char *what;
        Bytes png;
        Outcome outcome;
    } cases[] = {
        {"text after the image", with({}, {text}), Stored},
        {"a palette, then a background", with({palette, background}), Stored},
        {"a profile of a 1 KiB window over 1,960 bytes", with({{"iCCP", iccp, {}, {}}}), Stored},
        {"1,000 text chunks", with(std::vector<icns::PngChunk>(500, text), std::vector<icns::PngChunk>(500, text)), Stored},
        {"1,001 text chunks", with(std::vector<icns::PngChunk>(500, text), std::vector<icns::PngChunk>(501, text)), Encoded},
        {"a background before the palette", with({background, palette}), Refused},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        const Saved saved = SaveList({Alone(c.png, 2)});
        if (c.outcome == Refused) {
            EXPECT_EQ(saved.cause, EMBLEMWC_PngUndecodable);
            continue;
        }
        ASSERT_EQ(saved.result, 1u) << saved.code;
        const auto elements = ReadElements(saved.file);
        ASSERT_EQ(TypesOf(elements), "TOC ic12");
        const Bytes &png = elements[1].payload;
        EXPECT_EQ(png == c.png, c.outcome == Stored);
        uint32_t width = 0, height = 0;
        std::string why;
        EXPECT_EQ(testing_support::DecodePngStrictly(png.data(), png.size(), &width, &height, &why), rgba) << why;
        Object *o = program->IDataTypes->NewDTObject(nullptr, DTA_SourceType, DTST_MEMORY, DTA_SourceAddress, png.data(),
                                                     DTA_SourceSize, png.size(), TAG_DONE);
        ASSERT_NE(o, nullptr) << "the PNG datatype refuses it";
        BitMapHeader *header = nullptr;
        program->IDataTypes->GetDTAttrs(o, PDTA_BitMapHeader, &header, TAG_DONE);
        EXPECT_EQ(testing_support::ReadRgba(*program, o, *header), rgba);
        program->IDataTypes->DisposeDTObject(o);
    }
    EXPECT_EQ(testing_support::CountLive(), testing_support::NothingAlive);
}
