// PNG payloads through the platform's PNG datatype, the ARGB payloads and
// the newer element types, loaded as programs load them.
#include <gtest/gtest.h>

#include <random>

#include "format/emblem_attributes.h"
#include "tests/support/catalogue_kinds.h"
#include "tests/support/picture_reader.h"
#include "tests/support/platform_test.h"

namespace {

using icns::Bytes;
using icns::PngImage;
using icns::Writer;
using testing_support::CountLive;
using testing_support::NothingAlive;
using testing_support::PlatformTest;
using testing_support::ReadPicture;

// ARGB with every alpha from 0 to 255 somewhere, runs and literals.
Bytes Draw(int side, unsigned seed)
{
    // A fixed seed gives the same pixels on every run. Alpha steps by 7, which shares no factor
    // with 256, so any 256 pixels in a row hold each alpha once and even a 16 x 16 picture covers
    // them all. Red is constant along a row and gives runs, while alpha changes at each pixel and
    // gives literals.
    std::mt19937 random(seed);
    Bytes argb;
    for (int i = 0; i < side * side; i++)
        argb.insert(argb.end(), {uint8_t(i * 7), uint8_t(i / side * 3), uint8_t(random() % 3 * 80), uint8_t(i % side)});
    return argb;
}

// Moves alpha from the first byte of each pixel to the last, the order in which ReadPicture
// returns pixels. The input must be whole pixels of 4 bytes, since each step reads up to i + 3.
Bytes Rgba(const Bytes &argb)
{
    Bytes out(argb.size());
    for (size_t i = 0; i < argb.size(); i += 4)
        out[i] = argb[i + 1], out[i + 1] = argb[i + 2], out[i + 2] = argb[i + 3], out[i + 3] = argb[i];
    return out;
}

// Taken from the catalogue, so the loop below follows its entries instead of a second list kept by
// hand.
const std::vector<testing_support::CatalogueKind> NewerKinds =
    testing_support::CatalogueKinds([](const CatalogueEntry &e) { return e.ce_Numbering != ClassicNumbering; });

class PngElementTest : public PlatformTest {};

TEST_F(PngElementTest, EveryNewerKindLoadsEachPayloadItMayHold)
{
    // Without this check a filter that matched nothing would leave the loop empty and the test
    // would pass. A kind added to the catalogue has to be counted here too.
    ASSERT_EQ(NewerKinds.size(), 15u);
    for (const auto &kind : NewerKinds) {
        SCOPED_TRACE(kind.type);
        const int side = kind.width;
        // The EMBLEMPF_ values are bit numbers: they are shifted to test the formats mask, but
        // compared unshifted with payloadFormat further down.
        const bool holdsArgb = kind.formats & (1 << EMBLEMPF_Argb);  // otherwise PNG or JPEG 2000
        const Bytes argb = Draw(side, unsigned(side));
        struct {
            const char *what;
            Bytes payload;
            ULONG format;
        } payloads[] = {
            {"PNG", icns::EncodePngFromArgb(side, side, argb), EMBLEMPF_Png},
            {holdsArgb ? "ARGB" : "JPEG 2000", holdsArgb ? icns::EncodeArgbPayload(argb) : icns::EncodeJp2FromArgb(side, side, argb),
             holdsArgb ? ULONG(EMBLEMPF_Argb) : ULONG(EMBLEMPF_Jpeg2000)},
        };
        for (const auto &p : payloads) {
            SCOPED_TRACE(p.what);
            if (side == 1024 && p.format == EMBLEMPF_Jpeg2000)
                continue;  // the slowest to encode; the 256 and 512 kinds take the same path
            testing_support::Picture picture =
                ReadPicture(*program, Write("newer.icns", Writer().Element(kind.type, p.payload).Build()));
            ASSERT_NE(picture.object, nullptr) << picture.code;
            EXPECT_EQ(picture.header.bmh_Width, side);
            EXPECT_EQ(picture.header.bmh_Height, side);
            EXPECT_EQ(picture.header.bmh_Depth, 32);
            EXPECT_EQ(picture.header.bmh_Masking, mskHasAlpha);
            EXPECT_EQ(picture.elementType, icns::TypeCode(kind.type.c_str()));
            EXPECT_EQ(picture.payloadFormat, p.format);
            EXPECT_TRUE(picture.rgba == Rgba(argb)) << "pixels differ";
        }
    }
}

TEST_F(PngElementTest, JpegKindsAlsoHoldPng)
{
    for (auto [type, side] : {std::pair{"ic08", 256}, std::pair{"ic09", 512}}) {
        SCOPED_TRACE(type);
        const Bytes argb = Draw(side, 3);
        testing_support::Picture picture = ReadPicture(
            *program, Write("png.icns", Writer().Element(type, icns::EncodePngFromArgb(side, side, argb)).Build()));
        ASSERT_NE(picture.object, nullptr) << picture.code;
        EXPECT_EQ(picture.payloadFormat, ULONG(EMBLEMPF_Png));
        EXPECT_TRUE(picture.rgba == Rgba(argb));
    }
}

// Every colour type comes out as the PNG means it: no alpha is opaque,
// tRNS makes its colour or entries transparent, 16 bits keep the high byte.
TEST_F(PngElementTest, ColourTypesComeOutAsThePngMeansThem)
{
    // 16 x 16 makes 256 pixels, so a sample of uint8_t(i) takes each 8-bit value exactly once.
    const int side = 16;
    const size_t n = side * side;
    // Builds the wanted RGBA bytes from a function of the pixel index, independently of the
    // samples that go into the PNG.
    auto expect = [&](auto pixel) {
        Bytes rgba;
        for (size_t i = 0; i < n; i++) {
            const std::array<uint8_t, 4> p = pixel(i);
            rgba.insert(rgba.end(), p.begin(), p.end());
        }
        return rgba;
    };
    struct Case {
        const char *what;
        PngImage image;
        Bytes rgba;
    };
    std::vector<Case> cases;
    // The sample function gets the pixel index and the byte within that pixel. bytesPerPixel has
    // to agree with colour type and depth, for instance 2 for grey with alpha and 8 for 16-bit
    // RGBA, or the rows would have the wrong length.
    auto image = [&](int colourType, int bitDepth, auto sample, size_t bytesPerPixel) {
        PngImage png;
        png.width = png.height = side;
        png.colourType = colourType;
        png.bitDepth = bitDepth;
        for (size_t i = 0; i < n; i++)
            for (size_t b = 0; b < bytesPerPixel; b++)
                png.samples.push_back(sample(i, b));
        return png;
    };
    cases.push_back({"grey 8", image(0, 8, [](size_t i, size_t) { return uint8_t(i); }, 1),
                     expect([](size_t i) { return std::array<uint8_t, 4>{uint8_t(i), uint8_t(i), uint8_t(i), 255}; })});
    cases.push_back({"grey and alpha", image(4, 8, [](size_t i, size_t b) { return uint8_t(b ? 255 - i : i); }, 2),
                     expect([](size_t i) { return std::array<uint8_t, 4>{uint8_t(i), uint8_t(i), uint8_t(i), uint8_t(255 - i)}; })});
    // Both sides wrap in the same way: pixel 100 gives 100, 200 and 300 - 256 = 44.
    cases.push_back({"RGB", image(2, 8, [](size_t i, size_t b) { return uint8_t(i * (b + 1)); }, 3),
                     expect([](size_t i) { return std::array<uint8_t, 4>{uint8_t(i), uint8_t(2 * i), uint8_t(3 * i), 255}; })});
    PngImage keyed = image(2, 8, [](size_t i, size_t) { return uint8_t(i % 2 ? 0x40 : 0x80); }, 3);
    // For RGB, tRNS holds one 16-bit value per channel, high byte first, so this names the colour
    // 0x40, 0x40, 0x40. The odd pixels have it and become transparent, but keep their colour
    // values.
    keyed.transparency = {0, 0x40, 0, 0x40, 0, 0x40};
    cases.push_back({"RGB with a transparent colour", keyed, expect([](size_t i) {
                         const uint8_t v = i % 2 ? 0x40 : 0x80;
                         return std::array<uint8_t, 4>{v, v, v, uint8_t(i % 2 ? 0 : 255)};
                     })});
    PngImage palette = image(3, 8, [](size_t i, size_t) { return uint8_t(i % 3); }, 1);
    palette.palette = {{{255, 0, 0}}, {{0, 255, 0}}, {{0, 0, 255}}};
    // Two entries for three colours: PNG treats palette colours past the end of tRNS as opaque,
    // hence the 255 expected for the third.
    palette.transparency = {255, 128};
    cases.push_back({"palette with tRNS", palette, expect([](size_t i) {
                         const uint8_t alpha[] = {255, 128, 255};
                         return std::array<uint8_t, 4>{uint8_t(i % 3 == 0 ? 255 : 0), uint8_t(i % 3 == 1 ? 255 : 0),
                                                        uint8_t(i % 3 == 2 ? 255 : 0), alpha[i % 3]};
                     })});
    // Samples are stored high byte first, so the even bytes carry i + b and the odd ones the low
    // byte 0x77, which must leave no trace. Pixel 10 comes out as 10, 12, 14, 16.
    cases.push_back({"RGBA 16", image(6, 16, [](size_t i, size_t b) { return uint8_t(b % 2 ? 0x77 : i + b); }, 8),
                     expect([](size_t i) { return std::array<uint8_t, 4>{uint8_t(i), uint8_t(i + 2), uint8_t(i + 4), uint8_t(i + 6)}; })});
    PngImage grey1;
    grey1.width = grey1.height = side;
    grey1.colourType = 0;
    grey1.bitDepth = 1;
    // The 256 pixels at 8 to a byte take 32 bytes. The side is even, so each row starts with a 1
    // bit and the parity of i alone tells white from black.
    grey1.samples.assign(n / 8, 0xAA);  // rows of 2 bytes: 1,0,1,0,...
    cases.push_back({"grey 1 bit", grey1, expect([](size_t i) {
                         const uint8_t v = i % 2 ? 0 : 255;
                         return std::array<uint8_t, 4>{v, v, v, 255};
                     })});

    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        testing_support::Picture picture =
            ReadPicture(*program, Write("type.icns", Writer().Element("icp4", icns::EncodePng(c.image)).Build()));
        ASSERT_NE(picture.object, nullptr) << picture.code;
        EXPECT_TRUE(picture.rgba == c.rgba);
    }
}

TEST_F(PngElementTest, DamagedPayloadsAreRefusedWithTheirCode)
{
    const Bytes argb = Draw(32, 9);
    const Bytes png = icns::EncodePngFromArgb(32, 32, argb);
    // Half the PNG is missing, but the element around it is complete, so the shortage can only be
    // noticed while the PNG itself is read.
    Bytes cut(png.begin(), png.begin() + long(png.size() / 2));
    Bytes corrupt = png;
    corrupt[png.size() / 2] ^= 0x55;  // inside the image data: its CRC no longer holds
    Bytes noHeader = png;
    // A PNG starts with an 8-byte signature and the 4-byte length of its first chunk, which puts
    // the chunk's name at bytes 12 to 15.
    noHeader[12] = 'X';  // "IHDR" no longer
    const Bytes argbPayload = icns::EncodeArgbPayload(argb);
    // Takes the end off the packed channel data and leaves the tag in place, so this case and the
    // next fail for different reasons.
    Bytes argbCut(argbPayload.begin(), argbPayload.end() - 10);
    Bytes argbUntagged = argbPayload;
    argbUntagged[0] = 'a';
    struct {
        const char *what;
        const char *type;
        Bytes payload;
        LONG code;
    } cases[] = {
        {"a PNG cut short", "ic11", cut, DTERROR_NOT_ENOUGH_DATA},
        {"a corrupt PNG", "ic11", corrupt, DTERROR_INVALID_DATA},
        {"a PNG without its IHDR", "ic11", noHeader, DTERROR_INVALID_DATA},
        {"an ARGB payload cut short", "ic05", argbCut, DTERROR_INVALID_DATA},
        {"an ARGB payload without its tag", "ic05", argbUntagged, DTERROR_INVALID_DATA},
        {"a PNG-only kind holding JPEG 2000 that is not", "ic11", Bytes(100, 0x42), DTERROR_INVALID_DATA},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(ReadPicture(*program, Write("bad.icns", Writer().Element(c.type, c.payload).Build())).code, c.code);
        // Checked in each round, so that a leak is reported under the payload that caused it.
        EXPECT_EQ(CountLive(), NothingAlive);
    }
}

// A small file claiming a huge PNG costs nothing: no inner object is made.
TEST_F(PngElementTest, AWrongHeaderSizeIsRefusedBeforeAnyObjectIsMade)
{
    // More pixels than the kind holds (a smaller payload is a picture of its own size).
    for (uint32_t claimed : {33u, 1025u, 65536u, 0xFFFFFFFFu}) {
        SCOPED_TRACE(claimed);
        // Encoded anew for each claim, since the loop below overwrites part of it.
        Bytes png = icns::EncodePngFromArgb(32, 32, Draw(32, 1));
        // The width is a big-endian number at bytes 16 to 19, after signature, length and chunk
        // name: 1025 is written as 0, 0, 4, 1. The height stays 32, so even the smallest claim, 33
        // x 32 = 1056 pixels, exceeds the 1024 of a 32 x 32 kind.
        for (int i = 0; i < 4; i++)
            png[16 + size_t(i)] = uint8_t(claimed >> (24 - 8 * i));
        const std::string path = Write("huge.icns", Writer().Element("ic11", png).Build());
        // The counts expected below are for a single load, so they have to start again in each
        // round.
        standin::ClearFaults();
        EXPECT_EQ(ReadPicture(*program, path).code, LONG(DTERROR_INVALID_DATA));
        EXPECT_EQ(standin::AllocationsMade(standin::Allocation::NewObject), 1u) << "only the icon's own object";
        EXPECT_EQ(standin::AllocationsMade(standin::Allocation::PngDecoder), 0u);
        EXPECT_EQ(standin::AllocationsMade(standin::Allocation::AllocVec), 1u) << "the payload, and no pixel buffer";
    }
}

TEST_F(PngElementTest, FailuresInsideThePngDatatypePassThrough)
{
    const std::string path = Write("ok.icns", Writer().Element("ic11", icns::EncodePngFromArgb(32, 32, Draw(32, 2))).Build());
    struct {
        const char *what;
        standin::Allocation kind;
        // Which allocation of that kind fails, counted from 1 over the whole load. The first
        // NewObject is the icon's own object and the first AllocVec the payload, so the inner
        // steps start at 2. A change to the order of allocations in the load moves these numbers.
        unsigned k;
        LONG code;
    } cases[] = {
        {"the decoder", standin::Allocation::PngDecoder, 1, ERROR_NO_FREE_STORE},
        {"the inner object", standin::Allocation::NewObject, 2, ERROR_NO_FREE_STORE},
        {"its copy of the PNG, after the payload", standin::Allocation::AllocVec, 2, ERROR_NO_FREE_STORE},
        {"its pixels", standin::Allocation::AllocVec, 3, ERROR_NO_FREE_STORE},
        {"the strip the pixels are copied through", standin::Allocation::AllocVec, 4, ERROR_NO_FREE_STORE},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        // Clears the previous round's fault and count, so that k is counted from the start of this
        // load.
        standin::ClearFaults();
        standin::FailAllocation(c.kind, c.k);
        EXPECT_EQ(ReadPicture(*program, path).code, c.code);
        EXPECT_EQ(CountLive(), NothingAlive);
    }
    // With no fault planned the same file loads, so each error above was caused by its fault.
    standin::ClearFaults();
    EXPECT_NE(ReadPicture(*program, path).object, nullptr);
}

TEST_F(PngElementTest, WithoutAPngDatatypeThePngKindsAreUnknownCompression)
{
    standin::BootOptions options;
    // In this setup version 0 makes the datatype unavailable. The option takes effect through
    // Reboot, which therefore comes before any load.
    options.libraryVersions["datatypes/png.datatype"] = 0;
    Reboot(options);
    const Bytes argb = Draw(32, 4);
    // Both elements hold the same pixels. The PNG one is picture 0 and the ARGB one picture 1,
    // selected by the last argument of ReadPicture, so one file shows that the missing datatype
    // affects only the first.
    const Bytes file = Writer().Element("ic11", icns::EncodePngFromArgb(32, 32, argb)).Element("ic05", icns::EncodeArgbPayload(argb)).Build();
    const std::string path = Write("nopng.icns", file);
    EXPECT_EQ(ReadPicture(*program, path, 0).code, LONG(DTERROR_UNKNOWN_COMPRESSION));
    testing_support::Picture argbPicture = ReadPicture(*program, path, 1);
    ASSERT_NE(argbPicture.object, nullptr) << "ARGB needs no PNG datatype";
    EXPECT_TRUE(argbPicture.rgba == Rgba(argb));
}

// A PNG of its own size (as boot pickers store banners in ic07 and ic13)
// makes a picture of that size, when no side is above 1024 and it has no
// more pixels than its kind.
TEST_F(PngElementTest, APayloadOfItsOwnSizeMakesAPictureOfIt)
{
    // Pixels are stored row by row, so the first 22 rows of a 209 x 209 drawing are a complete 209
    // x 22 image.
    const Bytes argb = Draw(209, 5);
    const Bytes banner(argb.begin(), argb.begin() + 209 * 22 * 4);
    testing_support::Picture picture =
        ReadPicture(*program, Write("banner.icns", Writer().Element("ic07", icns::EncodePngFromArgb(209, 22, banner)).Build()));
    // The banner is wider than the 128 pixels of ic07, yet its 209 * 22 = 4598 pixels are fewer
    // than 128 * 128 = 16384, so it is accepted.
    ASSERT_NE(picture.object, nullptr) << picture.code;
    EXPECT_EQ(picture.header.bmh_Width, 209);
    EXPECT_EQ(picture.header.bmh_Height, 22);
    EXPECT_TRUE(picture.rgba == Rgba(banner));
}

}  // namespace
