// A zlib stream of filtered rows framed as a PNG file: the file every strict
// reader decodes, of exactly the framing's bytes besides the stream.
#include <gtest/gtest.h>
#include <zlib.h>

#include "format/png_framing.h"
#include "tests/support/strict_png.h"

namespace {

using icns::Bytes;

ULONG ZlibCrc32(ULONG crc, const UBYTE *data, ULONG length)
{
    return ULONG(crc32(crc, data, length));
}

TEST(PngFraming, AFramedStreamIsAStrictPng)
{
    const ULONG width = 5, height = 3;
    Bytes rows, rgba;
    for (ULONG y = 0; y < height; y++) {
        rows.push_back(0);
        for (ULONG x = 0; x < width * 4; x++) {
            rows.push_back(uint8_t(y * 40 + x * 9));
            rgba.push_back(rows.back());
        }
    }
    const Bytes stream = icns::ZlibStream(rows);
    Bytes png(PngFramingBytes + stream.size());
    UBYTE *at = BeginRgba8Png(png.data(), width, height, ZlibCrc32);
    ASSERT_EQ(at, png.data() + 8 + 25 + 8) << "the stream follows IHDR and IDAT's length and type";
    std::copy(stream.begin(), stream.end(), at);
    EXPECT_EQ(EndRgba8Png(at, ULONG(stream.size()), ZlibCrc32), png.data() + png.size());

    uint32_t decodedWidth = 0, decodedHeight = 0;
    std::string why;
    EXPECT_EQ(testing_support::DecodePngStrictly(png.data(), png.size(), &decodedWidth, &decodedHeight, &why), rgba)
        << why;
    EXPECT_EQ(decodedWidth, width);
    EXPECT_EQ(decodedHeight, height);
}

}  // namespace
