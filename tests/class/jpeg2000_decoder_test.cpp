#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include "class/class_base.h"
#include "class/decoders.h"
#include "standin/services.h"
#include "tests/support/picture_reader.h"
#include "tests/support/platform_test.h"
#include "tests/support/wired_class.h"

namespace {

using icns::Bytes;
using icns::Jp2Component;
using icns::Writer;
using testing_support::CountLive;
using testing_support::PlatformTest;

const uint8_t Untouched = 0xEE;

Jp2Component Component(int side, int precision, bool isSigned, const std::function<int32_t(size_t)> &sample)
{
    Jp2Component c;
    c.precision = precision;
    c.isSigned = isSigned;
    c.samples.resize(size_t(side) * side);
    for (size_t i = 0; i < c.samples.size(); i++)
        c.samples[i] = sample(i);
    return c;
}

std::vector<Jp2Component> FourComponents(int side, int precision, bool isSigned, const std::function<int32_t(size_t, int)> &sample)
{
    std::vector<Jp2Component> components;
    for (int k = 0; k < 4; k++)
        components.push_back(Component(side, precision, isSigned, [&](size_t i) { return sample(i, k); }));
    return components;
}

// Calls the decoder directly, with the codec library of the stand-in.
class Jpeg2000Test : public PlatformTest {
protected:
    void SetUp() override
    {
        PlatformTest::SetUp();
        OpenCodec();
    }
    void TearDown() override
    {
        CloseCodec();
        PlatformTest::TearDown();
    }
    void OpenCodec()
    {
        OpenJPEGBase = program->IExec->OpenLibrary("openjpeg.library", 52);
        IOpenJPEG = reinterpret_cast<OpenJPEGIFace *>(program->IExec->GetInterface(OpenJPEGBase, "main", 1, nullptr));
    }
    void CloseCodec()
    {
        program->IExec->DropInterface(IOpenJPEG);
        program->IExec->CloseLibrary(OpenJPEGBase);
        IOpenJPEG = nullptr;
        OpenJPEGBase = nullptr;
    }

    struct Result {
        ULONG code;
        Bytes argb;
    };

    Result Decode(const Bytes &payload, UWORD side = 256, UWORD height = 0)
    {
        Bytes copy = payload;
        ElementInfo info{};
        info.ei_Type = MAKE_ID('i', 'c', '0', '8');
        info.ei_Width = side;
        info.ei_Height = height ? height : side;
        info.ei_DataLength = ULONG(copy.size());
        info.ei_Data = copy.data();
        Result result{0, Bytes(size_t(info.ei_Width) * info.ei_Height * 4, Untouched)};
        result.code = FillFromJpeg2000(nullptr, BNULL, &info, result.argb.data(), ULONG(result.argb.size() / 4));
        EXPECT_EQ(info.ei_Data, copy.data());
        EXPECT_EQ(copy, payload) << "the payload is not changed";
        EXPECT_EQ(CountLive().codecObjects, 0);
        return result;
    }

    static bool Untouched_(const Bytes &argb)
    {
        return std::all_of(argb.begin(), argb.end(), [](uint8_t b) { return b == Untouched; });
    }
};

TEST_F(Jpeg2000Test, FourUnsignedEightBitComponents)
{
    std::mt19937 random(5);
    std::vector<Jp2Component> components =
        FourComponents(256, 8, false, [&](size_t, int) { return int32_t(random() % 256); });
    Result result = Decode(icns::EncodeJp2(256, 256, components));
    ASSERT_EQ(result.code, 0u);
    for (size_t i = 0; i < 256 * 256; i++) {
        ASSERT_EQ(result.argb[4 * i], components[3].samples[i]);
        ASSERT_EQ(result.argb[4 * i + 1], components[0].samples[i]);
        ASSERT_EQ(result.argb[4 * i + 2], components[1].samples[i]);
        ASSERT_EQ(result.argb[4 * i + 3], components[2].samples[i]);
    }
}

TEST_F(Jpeg2000Test, PrecisionAndSignednessScaleToEightBits)
{
    struct {
        int precision;
        bool isSigned;
        int32_t low, high;
        uint8_t lowByte, highByte;
    } cases[] = {
        {8, true, -128, 127, 0, 255},
        {16, false, 0xABCD, 0xFFFF, 0xAB, 0xFF},
        {12, true, -2048, 2047, 0, 255},
        // Below 8 bits: scaled to the full range, rounded.
        {4, false, 0, 15, 0, 255},
        {4, false, 7, 8, 119, 136},
        {4, true, -8, 7, 0, 255},
        {1, false, 0, 1, 0, 255},
        {5, false, 1, 30, 8, 247},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.precision);
        auto components = FourComponents(256, c.precision, c.isSigned, [&](size_t i, int) { return i % 2 ? c.high : c.low; });
        Result result = Decode(icns::EncodeJp2(256, 256, components));
        ASSERT_EQ(result.code, 0u);
        for (int byte = 0; byte < 4; byte++) {
            EXPECT_EQ(result.argb[byte], c.lowByte);
            EXPECT_EQ(result.argb[4 + byte], c.highByte);
        }
    }
}

TEST_F(Jpeg2000Test, ImagesThatDoNotFitAreRefusedUntouched)
{
    auto flat = [](size_t, int) { return 100; };
    std::vector<Jp2Component> three = FourComponents(256, 8, false, flat);
    three.pop_back();
    std::vector<Jp2Component> subsampled = FourComponents(256, 8, false, flat);
    subsampled[1].subsampling = 2;
    subsampled[1].samples.resize(128 * 128);
    std::vector<Jp2Component> grey = {FourComponents(256, 8, false, flat)[0]};

    struct {
        const char *name;
        Bytes payload;
        UWORD width, height;
    } cases[] = {
        {"three components", icns::EncodeJp2(256, 256, three), 256, 256},
        {"a grey image", icns::EncodeJp2(256, 256, grey), 256, 256},
        {"a subsampled component", icns::EncodeJp2(256, 256, subsampled), 256, 256},
        {"512 x 512 in ic08", icns::EncodeJp2(512, 512, FourComponents(512, 8, false, flat)), 256, 256},
        {"not JP2 data", Bytes(3000, 0x42), 256, 256},
        {"an empty payload", Bytes(), 256, 256},
        {"a palette of 40-bit channels", icns::AddJp2Palette(icns::EncodeJp2(256, 256, grey), 4, 40), 256, 256},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        Result result = Decode(c.payload, c.width, c.height);
        EXPECT_EQ(result.code, DTERROR_INVALID_DATA);
        EXPECT_TRUE(Untouched_(result.argb));
    }
}

// The codestream's SIZ segment, just after its marker: Lsiz at 0, Xsiz 4,
// Ysiz 8, XTsiz 20, YTsiz 24, Csiz 36, then 3 bytes a component.
size_t SizOf(const Bytes &jp2)
{
    const std::string codestream = "jp2c";
    const auto box = std::search(jp2.begin(), jp2.end(), codestream.begin(), codestream.end());
    const uint8_t marker[] = {0xFF, 0x51};
    return size_t(std::search(box, jp2.end(), marker, marker + 2) - jp2.begin()) + 2;
}

void Put32(Bytes &bytes, size_t at, uint32_t value)
{
    for (int i = 0; i < 4; i++)
        bytes[at + size_t(i)] = uint8_t(value >> (24 - 8 * i));
}

// Image and tile size claimed in SIZ, and each component's subsampling.
Bytes ClaimInSiz(Bytes jp2, uint32_t side, uint32_t tile, const std::vector<uint8_t> &subsampling)
{
    const size_t siz = SizOf(jp2);
    Put32(jp2, siz + 4, side);
    Put32(jp2, siz + 8, side);
    Put32(jp2, siz + 20, tile);
    Put32(jp2, siz + 24, tile);
    for (size_t k = 0; k < subsampling.size(); k++) {
        jp2[siz + 38 + 3 * k + 1] = subsampling[k];
        jp2[siz + 38 + 3 * k + 2] = subsampling[k];
    }
    return jp2;
}

// Whatever the header claims beyond four full-size components in a tile
// grid the size calls for is refused before the codec makes anything, so
// that no claim reaches its allocations.
TEST_F(Jpeg2000Test, ClaimsAreCheckedBeforeTheCodecSeesThem)
{
    auto flat = [](size_t, int) { return 100; };
    const Bytes good = icns::EncodeJp2(256, 256, FourComponents(256, 8, false, flat));
    std::vector<Jp2Component> five = FourComponents(256, 8, false, flat);
    five.push_back(five[0]);
    std::vector<Jp2Component> three = FourComponents(256, 8, false, flat);
    three.pop_back();
    std::vector<Jp2Component> subsampled = FourComponents(256, 8, false, flat);
    subsampled[2].subsampling = 2;
    subsampled[2].samples.resize(128 * 128);

    struct {
        const char *name;
        Bytes payload;
    } cases[] = {
        // 256 x 256 as component 0 sees it, 65280 x 65280 for the others.
        {"component 0 smaller than the rest", ClaimInSiz(good, 65280, 65280, {255, 1, 1, 1})},
        {"component 3 larger than the rest", ClaimInSiz(good, 512, 512, {2, 2, 2, 1})},
        {"one component subsampled", icns::EncodeJp2(256, 256, subsampled)},
        {"three components", icns::EncodeJp2(256, 256, three)},
        {"five components", icns::EncodeJp2(256, 256, five)},
        {"256 tiles of 16 x 16", ClaimInSiz(good, 256, 16, {})},
        {"65535 x 65535 in 65025 tiles", icns::ClaimJp2Size(ClaimInSiz(good, 65535, 257, {}), 65535, 65535)},
        {"no tile size", ClaimInSiz(good, 256, 0, {})},
        {"the image header box and SIZ disagree", [&] {
             Bytes disagreeing = good;
             const std::string ihdr = "ihdr";
             const size_t at = size_t(std::search(disagreeing.begin(), disagreeing.end(), ihdr.begin(), ihdr.end()) -
                                      disagreeing.begin()) + 4;
             Put32(disagreeing, at, 255);  // the box's height; SIZ keeps 256
             return disagreeing;
         }()},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        standin::ClearFaults();
        Result result = Decode(c.payload);
        EXPECT_EQ(result.code, DTERROR_INVALID_DATA);
        EXPECT_TRUE(Untouched_(result.argb));
        EXPECT_EQ(standin::AllocationsMade(standin::Allocation::Decompressor), 0u) << "refused before the codec";
    }
    // Every cut of a good header is refused the same way.
    for (size_t keep = 0; keep < SizOf(good) + 60; keep++) {
        standin::ClearFaults();
        EXPECT_EQ(Decode(Bytes(good.begin(), good.begin() + long(keep))).code, DTERROR_INVALID_DATA) << keep;
        EXPECT_EQ(standin::AllocationsMade(standin::Allocation::Decompressor), 0u) << keep;
    }
    EXPECT_EQ(Decode(good).code, 0u);
}

TEST_F(Jpeg2000Test, APaletteMayGiveTheFourComponents)
{
    std::vector<Jp2Component> grey = {Component(256, 8, false, [](size_t i) { return int32_t(i % 256); })};
    Result result = Decode(icns::AddJp2Palette(icns::EncodeJp2(256, 256, grey), 4, 8));
    ASSERT_EQ(result.code, 0u);
    for (size_t i = 0; i < 1000; i++)
        for (int byte = 0; byte < 4; byte++)
            ASSERT_EQ(result.argb[4 * i + size_t(byte)], i % 256);
}

TEST_F(Jpeg2000Test, AHugeClaimedSizeIsRefusedFromTheHeader)
{
    const Bytes payload =
        icns::ClaimJp2Size(icns::EncodeJp2(256, 256, FourComponents(256, 8, false, [](size_t, int) { return 7; })), 60000, 60000);
    // In a child, so that its peak memory is the decode's alone.
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0)
        _exit(Decode(payload).code == DTERROR_INVALID_DATA ? 0 : 1);
    int status = 0;
    rusage usage{};
    ASSERT_EQ(wait4(child, &status, 0, &usage), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    EXPECT_LT(usage.ru_maxrss, 1024L * 1024) << "peak resident kilobytes";
}

TEST_F(Jpeg2000Test, CodecFailures)
{
    const Bytes payload = icns::EncodeJp2(256, 256, FourComponents(256, 8, false, [](size_t, int) { return 1; }));
    standin::FailAllocation(standin::Allocation::Decompressor, 1);
    EXPECT_EQ(Decode(payload).code, ERROR_NO_FREE_STORE);
    standin::FailAllocation(standin::Allocation::Stream, 1);
    EXPECT_EQ(Decode(payload).code, ERROR_NO_FREE_STORE);
    standin::ClearFaults();

    CloseCodec();
    Result absent = Decode(payload);
    EXPECT_EQ(absent.code, DTERROR_UNKNOWN_COMPRESSION);
    EXPECT_TRUE(Untouched_(absent.argb));
    OpenCodec();
    EXPECT_EQ(Decode(payload).code, 0u);
}

// Whole loads of the JPEG 2000 kinds, as programs make them.
class Jpeg2000ElementTest : public PlatformTest {};

// A codestream of its own size, no side above 1024 and no more pixels than
// the kind holds, makes a picture of that size; more pixels are refused.
TEST_F(Jpeg2000ElementTest, APayloadOfItsOwnSizeMakesAPictureOfIt)
{
    auto ramp = [](int width, int height) {
        std::vector<Jp2Component> components(4);
        for (int k = 0; k < 4; k++)
            for (int i = 0; i < width * height; i++)
                components[size_t(k)].samples.push_back(int32_t((i + 40 * k) % 256));
        return icns::EncodeJp2(width, height, components);
    };
    testing_support::Picture own =
        testing_support::ReadPicture(*program, Write("own.icns", Writer().Element("ic08", ramp(300, 100)).Build()));
    ASSERT_NE(own.object, nullptr) << own.code;
    EXPECT_EQ(own.header.bmh_Width, 300);
    EXPECT_EQ(own.header.bmh_Height, 100);
    for (size_t i = 0; i < 300 * 100; i += 101)
        ASSERT_EQ(own.rgba[4 * i], i % 256) << i;
    EXPECT_EQ(testing_support::ReadPicture(*program, Write("wide.icns", Writer().Element("ic08", ramp(1025, 16)).Build())).code,
              LONG(DTERROR_INVALID_DATA));
    EXPECT_EQ(testing_support::ReadPicture(*program, Write("big.icns", Writer().Element("ic08", ramp(257, 256)).Build())).code,
              LONG(DTERROR_INVALID_DATA));
}

TEST_F(Jpeg2000ElementTest, JpegKindsLoadThroughTheCodec)
{
    for (int side : {256, 512}) {
        SCOPED_TRACE(side);
        std::vector<icns::Jp2Component> components(4);
        for (int k = 0; k < 4; k++) {
            components[size_t(k)].samples.resize(size_t(side) * side);
            for (size_t i = 0; i < components[size_t(k)].samples.size(); i++)
                components[size_t(k)].samples[i] = int32_t((i * (k + 1) / 97) % 256);
        }
        const std::string path =
            Write("jp2.icns", Writer().Element(side == 256 ? "ic08" : "ic09", icns::EncodeJp2(side, side, components)).Build());
        testing_support::Picture picture = testing_support::ReadPicture(*program, path);
        ASSERT_NE(picture.object, nullptr) << picture.code;
        EXPECT_EQ(picture.header.bmh_Width, side);
        EXPECT_EQ(picture.header.bmh_Masking, mskHasAlpha);
        for (size_t i = 0; i < size_t(side) * side; i += 333) {
            EXPECT_EQ(picture.rgba[4 * i], components[0].samples[i]);
            EXPECT_EQ(picture.rgba[4 * i + 1], components[1].samples[i]);
            EXPECT_EQ(picture.rgba[4 * i + 2], components[2].samples[i]);
            EXPECT_EQ(picture.rgba[4 * i + 3], components[3].samples[i]);
        }
    }

    standin::BootOptions noCodec;
    noCodec.libraryVersions["openjpeg.library"] = 0;
    Reboot(noCodec);
    std::vector<icns::Jp2Component> flat(4);
    for (auto &c : flat)
        c.samples.assign(256 * 256, 9);
    const std::string path = Write("nocodec.icns", Writer().Element("ic08", icns::EncodeJp2(256, 256, flat)).Build());
    EXPECT_EQ(testing_support::ReadPicture(*program, path).code, LONG(DTERROR_UNKNOWN_COMPRESSION));
}

// Called directly, for what only the decoder's own arguments can show.
class Jpeg2000DecoderTest : public PlatformTest {};

TEST_F(Jpeg2000DecoderTest, WithoutTheCodecTheObjectAlreadyHasItsSizeAndMode)
{
    testing_support::WiredClass wired(*program);
    IOpenJPEG = nullptr;
    BitMapHeader *header = nullptr;
    Object *o = wired.NewPicture(Write("x.icns", Writer().Build()), 256, 256, &header);
    Bytes payload(100, 0);
    ElementInfo info = testing_support::ElementWithPayload(MAKE_ID('i', 'c', '0', '8'), payload.data(), ULONG(payload.size()));
    EXPECT_EQ(DecodeJpeg2000(&wired.cl, o, BNULL, header, &info), DTERROR_UNKNOWN_COMPRESSION);
    EXPECT_EQ(info.ei_Data, payload.data()) << "the payload stays with the driver";
    IPTR width = 0, height = 0;
    program->IDataTypes->GetDTAttrs(o, DTA_NominalHoriz, &width, DTA_NominalVert, &height, TAG_DONE);
    EXPECT_EQ(width, 256u);
    EXPECT_EQ(height, 256u);
    EXPECT_EQ(standin::PictureStateOf(o).sourceMode, PMODE_V43);
    EXPECT_EQ(standin::PictureStateOf(o).pixelWrites, 0u);
    program->IIntuition->DisposeObject(o);
}

}  // namespace
