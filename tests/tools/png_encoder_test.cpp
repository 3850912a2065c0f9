// The command's PNG writer: what it writes decodes to what it was given.
#include <gtest/gtest.h>

#include <filesystem>
#include <random>

#include "format/emblem_attributes.h"
#include "tests/support/picture_reader.h"
#include "tests/support/platform_test.h"
#include "tests/support/written_icns.h"

#include "tests/support/strict_png.h"
#include "tools/emblem/png_check.h"
#include "tools/emblem/png_encoder.h"

namespace {

using Bytes = std::vector<uint8_t>;

// What a strict reader decodes the file to, as 8-bit RGBA; empty when it
// refuses it.
Bytes Decode(const emblem::PngFile &png, uint32_t *width, uint32_t *height)
{
    std::string why;
    const Bytes rgba = testing_support::DecodePngStrictly(png.bytes.get(), png.size, width, height, &why);
    EXPECT_EQ(why, "");
    return rgba;
}

// Noise, smooth ramps and flat runs, so that every filter wins somewhere;
// odd widths leave a tail past the last whole word of a row.
TEST(PngEncoderTest, WhatIsWrittenDecodesToThePixelsGiven)
{
    const struct {
        uint32_t width, height;
    } sizes[] = {{1, 1}, {3, 5}, {64, 64}, {65, 64}, {300, 7}, {7, 300}};
    std::mt19937 random(7);
    for (const auto &size : sizes)
        for (bool smallest : {false, true}) {
            SCOPED_TRACE(std::to_string(size.width) + " x " + std::to_string(size.height) + (smallest ? " smallest" : ""));
            Bytes pixels(size_t(size.width) * size.height * 4);
            for (size_t i = 0; i < pixels.size(); i++) {
                const size_t x = i / 4 % size.width, y = i / 4 / size.width;
                pixels[i] = uint8_t(y % 3 == 0 ? random() : y % 3 == 1 ? x * 3 + y : 0x7F);
            }
            emblem::PngRows rows(size.width, size.height);
            for (uint32_t y = 0; y < size.height; y++)
                std::copy_n(pixels.begin() + long(y) * size.width * 4, size.width * 4, rows.pixels() + y * rows.rowBytes());
            std::string failure;
            const emblem::PngFile png = emblem::EncodePng(rows, smallest, &failure);
            ASSERT_EQ(failure, "");
            uint32_t width = 0, height = 0;
            EXPECT_TRUE(Decode(png, &width, &height) == pixels);
            EXPECT_EQ(width, size.width);
            EXPECT_EQ(height, size.height);
            EXPECT_TRUE(emblem::IsWholeRgba8Png({png.bytes.get(), png.size}, size.width, size.height));
        }
}

}  // namespace

namespace {

class ClassPngTest : public testing_support::PlatformTest {};

// The class's PNG elements are no larger than this writer's default makes
// of the same pixels, on every picture of 128 x 128 and up of the sample
// and the peers' files, and are whole, valid PNGs of those pixels.
TEST_F(ClassPngTest, TheClassEncodesNoLargerThanTheCommandsDefault)
{
    std::vector<std::string> files = {EMBLEM_SOURCE_DIR "/examples/sample.icns"};
    for (const auto &entry : std::filesystem::directory_iterator(PEER_FIXTURES))
        if (entry.path().extension() == ".icns")
            files.push_back(entry.path().string());
    int compared = 0;
    for (const std::string &file : files)
        for (ULONG index = 0;; index++) {
            const testing_support::Picture picture = testing_support::ReadPicture(*program, file, index);
            if (!picture.object)
                break;
            const uint32_t width = picture.header.bmh_Width, height = picture.header.bmh_Height;
            if (width != height || (width != 128 && width != 256 && width != 512 && width != 1024))
                continue;
            SCOPED_TRACE(file + " picture " + std::to_string(index));
            Bytes argb(picture.rgba.size());
            for (size_t i = 0; i < argb.size(); i += 4)
                argb[i] = picture.rgba[i + 3], argb[i + 1] = picture.rgba[i], argb[i + 2] = picture.rgba[i + 1],
                argb[i + 3] = picture.rgba[i + 2];
            Object *o = testing_support::NewArgbPicture(*program, width, height, argb);
            const std::string out = dir.Path("out.icns");
            TagItem tags[] = {{EMBLEMW_Profile, EMBLEMPROFILE_Modern}, {EMBLEMW_TableOfContents, FALSE}, {TAG_DONE, 0}};
            ASSERT_EQ(program->IDataTypes->SaveDTObjectA(o, nullptr, nullptr, out.c_str(), DTWM_RAW, FALSE, tags), 1u);
            program->IDataTypes->DisposeDTObject(o);
            const auto elements = testing_support::ReadElements(testing_support::ReadFileBytes(out));
            ASSERT_EQ(elements.size(), 1u);
            const Bytes &png = elements[0].payload;
            EXPECT_TRUE(emblem::IsWholeRgba8Png(png, width, height));
            emblem::PngRows rows(width, height);
            for (uint32_t y = 0; y < height; y++)
                std::copy_n(picture.rgba.begin() + long(y) * width * 4, width * 4, rows.pixels() + y * rows.rowBytes());
            std::string failure;
            const emblem::PngFile ours = emblem::EncodePng(rows, false, &failure);
            EXPECT_LE(png.size(), ours.size);
            compared++;
        }
    EXPECT_GE(compared, 10);
}

}  // namespace
