// The project's own icns writer: element framing, run-length channels,
// one-bit planes, 4/8-bit indexes, 8-bit masks and JP2 payloads.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace icns {

using Bytes = std::vector<uint8_t>;

void AppendBigEndian32(Bytes &out, uint32_t value);

// A type's four characters as the one big-endian value the system compares.
constexpr uint32_t TypeCode(const char *type)
{
    return uint32_t(uint8_t(type[0])) << 24 | uint32_t(uint8_t(type[1])) << 16 | uint32_t(uint8_t(type[2])) << 8 |
           uint8_t(type[3]);
}

// An icns file, element after element.
class Writer {
public:
    // An element whose length field tells the truth.
    Writer &Element(const std::string &type, const Bytes &payload);
    // An element header with any length, followed by whatever bytes.
    Writer &Header(const std::string &type, uint32_t length);
    Writer &Raw(const Bytes &bytes);
    // The file; the header's length field is the file's size unless given.
    Bytes Build() const;
    Bytes Build(uint32_t lengthField) const;
    // The file offset of each element's header, in the order they were
    // added (Header counts as one; Raw does not).
    const std::vector<uint32_t> &Offsets() const { return offsets_; }

private:
    Bytes body_;
    std::vector<uint32_t> offsets_;
};

// One plane per channel, each coded with literal and run packets.
Bytes EncodeChannels(const Bytes &argb, bool leadingWord);
// Red, green and blue from packed ARGB pixels, one plane each.
Bytes EncodePlane(const Bytes &values);

// Two planes of rows of (width + 7) / 8 bytes: picture bits then mask bits,
// each given as one 0/1 value per pixel.
Bytes OneBitPlanes(int width, int height, const Bytes &picture, const Bytes &mask);
// Two indexes per byte, the left one in the high nibble.
Bytes PackNibbles(const Bytes &indexes);

struct Jp2Component {
    int precision = 8;
    bool isSigned = false;
    int subsampling = 1;
    std::vector<int32_t> samples;  // width x height (or the subsampled size)
};
// A JP2 file made by OpenJPEG's encoder.
Bytes EncodeJp2(int width, int height, const std::vector<Jp2Component> &components);

// A JP2 file of four 8-bit components, red, green, blue and alpha, from
// packed ARGB pixels.
Bytes EncodeJp2FromArgb(int width, int height, const Bytes &argb);
// The same file claiming another size, in its image header box and in the
// codestream's SIZ marker (as one tile).
Bytes ClaimJp2Size(Bytes jp2, uint32_t width, uint32_t height);
// The same file with a palette box mapping component 0 to channels of the
// given bit depth, entry e holding e in every channel.
Bytes AddJp2Palette(const Bytes &jp2, int channels, int bits);

// "ARGB" and four run-length planes, alpha first, from packed ARGB pixels:
// the payload of "ic04", "icsb" and "ic05".
Bytes EncodeArgbPayload(const Bytes &argb);

// A PNG image as PNG stores it: colour type 0 grey, 2 RGB, 3 palette,
// 4 grey and alpha, 6 RGBA; samples in rows, 16-bit ones big-endian.
struct PngImage {
    int width = 0;
    int height = 0;
    int colourType = 6;
    int bitDepth = 8;
    Bytes samples;
    std::vector<std::array<uint8_t, 3>> palette;
    // tRNS: an alpha per palette entry, or the transparent grey (2 bytes) or
    // RGB (6 bytes), big-endian.
    Bytes transparency;
};
Bytes EncodePng(const PngImage &image);
// An RGBA PNG of 8-bit samples from packed ARGB pixels.
Bytes EncodePngFromArgb(int width, int height, const Bytes &argb);

// A PNG file's chunks, to be changed and put together again: each chunk's
// length and CRC made from its data unless given.
struct PngChunk {
    std::string type;
    Bytes data;
    std::optional<uint32_t> length;  // the length field, where it is to lie
    std::optional<uint32_t> crc;     // the CRC, where it is to be wrong
};
std::vector<PngChunk> SplitPng(const Bytes &png);
// A zlib stream of the bytes, as IDAT chunks hold one.
Bytes ZlibStream(const Bytes &bytes);
Bytes JoinPng(const std::vector<PngChunk> &chunks);

}  // namespace icns
