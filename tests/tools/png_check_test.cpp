// Which PNG payloads may be written out as they are: only whole, valid
// files of the picture; each fault a payload of a real file could carry
// makes it one to encode again.
#include <gtest/gtest.h>

#include <zlib.h>

#include "tests/support/icns_writer.h"
#include "tools/emblem/png_check.h"

namespace {

using icns::Bytes;
using icns::PngChunk;

const int Side = 16;

// The filtered rows of a picture, filter byte "none" and its pixels.
Bytes Rows(size_t extra = 0)
{
    Bytes rows(size_t(Side) * (1 + Side * 4) + extra, 0);
    for (size_t i = 0; i < rows.size(); i++)
        if (i % (1 + Side * 4) != 0)
            rows[i] = uint8_t(i * 7);
    return rows;
}

std::vector<PngChunk> Good()
{
    Bytes argb(Side * Side * 4, 0x40);
    std::vector<PngChunk> chunks = icns::SplitPng(icns::EncodePngFromArgb(Side, Side, argb));
    // IHDR, then one IDAT of rows as the tests make them, then IEND.
    std::vector<PngChunk> out = {chunks.front(), {"IDAT", icns::ZlibStream(Rows()), {}, {}}, {"IEND", {}, {}, {}}};
    return out;
}

// A chunk of a keyword, compression method 0 and the zlib stream of text.
Bytes Compressed(const std::string &keyword, const Bytes &text)
{
    Bytes data(keyword.begin(), keyword.end());
    data.insert(data.end(), {0, 0});
    const Bytes stream = icns::ZlibStream(text);
    data.insert(data.end(), stream.begin(), stream.end());
    return data;
}

// Rows whose last seven repeat the first seven, nine rows (585 bytes) back.
Bytes FarRepeats()
{
    Bytes rows = Rows();
    uint32_t state = 3;
    for (size_t i = 0; i < rows.size(); i++)
        if (i % (1 + Side * 4) != 0)
            rows[i] = uint8_t((state = state * 1103515245u + 12345u) >> 24);
    for (size_t i = 9 * (1 + Side * 4); i < rows.size(); i++)
        rows[i] = rows[i - 9 * (1 + Side * 4)];
    return rows;
}

// A zlib stream whose window is 2^bits, its check bits made right.
Bytes WithWindow(Bytes stream, int bits)
{
    stream[0] = uint8_t((bits - 8) << 4 | 8);
    stream[1] = uint8_t(stream[1] & 0xE0);
    stream[1] = uint8_t(stream[1] + (31 - (stream[0] << 8 | stream[1]) % 31) % 31);
    return stream;
}

bool Passes(const std::vector<PngChunk> &chunks, Bytes tail = {})
{
    Bytes png = icns::JoinPng(chunks);
    png.insert(png.end(), tail.begin(), tail.end());
    return emblem::IsWholeRgba8Png(png, Side, Side);
}

TEST(PngCheckTest, AWholeValidPngPassesInAnyLayoutReadersTake)
{
    EXPECT_TRUE(Passes(Good()));
    std::vector<PngChunk> split = Good();
    const Bytes stream = split[1].data;
    split[1].data.assign(stream.begin(), stream.begin() + 10);
    split.insert(split.begin() + 2, PngChunk{"IDAT", Bytes(stream.begin() + 10, stream.end()), {}, {}});
    split.insert(split.begin() + 2, PngChunk{"IDAT", {}, {}, {}});
    EXPECT_TRUE(Passes(split)) << "the stream over three IDAT chunks, one empty";
    std::vector<PngChunk> extras = Good();
    extras.insert(extras.begin() + 2, PngChunk{"tEXt", Bytes{'a', 0, 'b'}, {}, {}});
    extras.insert(extras.begin() + 1, PngChunk{"PLTE", Bytes(6, 1), {}, {}});
    extras.insert(extras.begin() + 1, PngChunk{"gAMA", Bytes{0, 0, 0xB1, 0x8F}, {}, {}});
    EXPECT_TRUE(Passes(extras)) << "ancillary chunks and a suggested palette";
    std::vector<PngChunk> compressed = Good();
    compressed.insert(compressed.begin() + 1, PngChunk{"iCCP", Compressed("icc", Bytes(3144, 7)), {}, {}});
    compressed.insert(compressed.begin() + 3, PngChunk{"zTXt", Compressed("Comment", Bytes(100, 'x')), {}, {}});
    EXPECT_TRUE(Passes(compressed)) << "a profile and a compressed text of their usual sizes";
    std::vector<PngChunk> small = Good();
    small[1].data = WithWindow(small[1].data, 9);
    EXPECT_TRUE(Passes(small)) << "image data in a window shorter than the rows, reaching no farther back";
}

TEST(PngCheckTest, EveryFaultMakesItAPngToEncodeAgain)
{
    const struct {
        const char *what;
        std::function<void(std::vector<PngChunk> &, Bytes &tail)> change;
    } cases[] = {
        {"the only IDAT's CRC wrong", [](auto &c, auto &) { c[1].crc = 0x12345678; }},
        {"IEND's CRC wrong", [](auto &c, auto &) { c[2].crc = 0; }},
        {"no IEND", [](auto &c, auto &) { c.pop_back(); }},
        {"junk after IDAT", [](auto &c, auto &tail) { c.pop_back(); tail = {1, 2, 3, 4, 5}; }},
        {"180 bytes after IEND", [](auto &, auto &tail) { tail.assign(180, 0); }},
        {"a tEXt with a bad CRC after IDAT", [](auto &c, auto &) { c.insert(c.begin() + 2, PngChunk{"tEXt", {'a', 0, 'b'}, {}, 7}); }},
        {"an unknown critical chunk after IDAT", [](auto &c, auto &) { c.insert(c.begin() + 2, PngChunk{"CrIt", {1}, {}, {}}); }},
        {"an IDAT whose length claims 256 MiB", [](auto &c, auto &) { c[1].length = 256u << 20; }},
        {"a stream that inflates to more than the rows",
         [](auto &c, auto &) { c[1].data = icns::ZlibStream(Rows(size_t(64) << 20)); }},
        {"a stream one byte short of the rows",
         [](auto &c, auto &) { const Bytes rows = Rows(); c[1].data = icns::ZlibStream(Bytes(rows.begin(), rows.end() - 1)); }},
        {"a wrong Adler-32", [](auto &c, auto &) { c[1].data.back() ^= 1; }},
        {"a stream cut short", [](auto &c, auto &) { c[1].data.erase(c[1].data.end() - 6, c[1].data.end()); }},
        {"bytes after the stream's end", [](auto &c, auto &) { c[1].data.push_back(0); }},
        {"a filter byte PNG does not know", [](auto &c, auto &) { Bytes rows = Rows(); rows[1 + Side * 4] = 5; c[1].data = icns::ZlibStream(rows); }},
        {"an animation",
         [](auto &c, auto &) {
             c.insert(c.begin() + 1, PngChunk{"acTL", Bytes{0, 0, 0, 1, 0, 0, 0, 0}, {}, {}});
             c.insert(c.begin() + 2, PngChunk{"fcTL", Bytes(26, 0), {}, {}});
             c.insert(c.end() - 1, PngChunk{"fdAT", Bytes(8, 0), {}, {}});
         }},
        {"IDAT chunks apart", [](auto &c, auto &) {
             Bytes stream = c[1].data;
             c[1].data.resize(10);
             c.insert(c.begin() + 2, PngChunk{"tEXt", {'a', 0, 'b'}, {}, {}});
             c.insert(c.begin() + 3, PngChunk{"IDAT", Bytes(stream.begin() + 10, stream.end()), {}, {}});
         }},
        {"no IDAT", [](auto &c, auto &) { c.erase(c.begin() + 1); }},
        {"IHDR not first", [](auto &c, auto &) { c.insert(c.begin(), PngChunk{"tEXt", {'a', 0, 'b'}, {}, {}}); }},
        {"interlaced", [](auto &c, auto &) { c[0].data[12] = 1; }},
        {"RGB without alpha", [](auto &c, auto &) { c[0].data[9] = 2; }},
        {"16 bits a sample", [](auto &c, auto &) { c[0].data[8] = 16; }},
        {"of another width", [](auto &c, auto &) { c[0].data[3] = Side + 1; }},
        // What a decoder refuses or chokes on, though the image data is whole.
        {"a PLTE of 0 bytes", [](auto &c, auto &) { c.insert(c.begin() + 1, PngChunk{"PLTE", {}, {}, {}}); }},
        {"a PLTE of 5 bytes", [](auto &c, auto &) { c.insert(c.begin() + 1, PngChunk{"PLTE", Bytes(5, 1), {}, {}}); }},
        {"a PLTE of 4 bytes", [](auto &c, auto &) { c.insert(c.begin() + 1, PngChunk{"PLTE", Bytes(4, 1), {}, {}}); }},
        {"a PLTE of 257 entries", [](auto &c, auto &) { c.insert(c.begin() + 1, PngChunk{"PLTE", Bytes(771, 1), {}, {}}); }},
        {"two PLTE", [](auto &c, auto &) {
             c.insert(c.begin() + 1, PngChunk{"PLTE", Bytes(6, 1), {}, {}});
             c.insert(c.begin() + 1, PngChunk{"PLTE", Bytes(6, 2), {}, {}});
         }},
        {"a tRNS, which RGBA may not have", [](auto &c, auto &) { c.insert(c.begin() + 1, PngChunk{"tRNS", Bytes(6, 0), {}, {}}); }},
        {"a gAMA of 3 bytes", [](auto &c, auto &) { c.insert(c.begin() + 1, PngChunk{"gAMA", Bytes(3, 1), {}, {}}); }},
        {"two gAMA", [](auto &c, auto &) {
             c.insert(c.begin() + 1, PngChunk{"gAMA", Bytes(4, 1), {}, {}});
             c.insert(c.begin() + 1, PngChunk{"gAMA", Bytes(4, 1), {}, {}});
         }},
        {"a gAMA after the palette", [](auto &c, auto &) {
             c.insert(c.begin() + 1, PngChunk{"gAMA", Bytes(4, 1), {}, {}});
             c.insert(c.begin() + 1, PngChunk{"PLTE", Bytes(6, 1), {}, {}});
         }},
        {"a pHYs after the image", [](auto &c, auto &) { c.insert(c.end() - 1, PngChunk{"pHYs", Bytes(9, 0), {}, {}}); }},
        {"an sRGB of 2 bytes", [](auto &c, auto &) { c.insert(c.begin() + 1, PngChunk{"sRGB", Bytes(2, 0), {}, {}}); }},
        {"an iCCP that inflates to 16 MiB",
         [](auto &c, auto &) { c.insert(c.begin() + 1, PngChunk{"iCCP", Compressed("icc", Bytes(size_t(16) << 20, 0)), {}, {}}); }},
        {"a zTXt that inflates to 4 MiB",
         [](auto &c, auto &) { c.insert(c.begin() + 1, PngChunk{"zTXt", Compressed("t", Bytes(size_t(4) << 20, 'a')), {}, {}}); }},
        {"a compressed iTXt that inflates to 4 MiB",
         [](auto &c, auto &) {
             Bytes data = {'t', 0, 1, 0, 0, 0};
             const Bytes stream = icns::ZlibStream(Bytes(size_t(4) << 20, 'a'));
             data.insert(data.end(), stream.begin(), stream.end());
             c.insert(c.begin() + 1, PngChunk{"iTXt", data, {}, {}});
         }},
        {"64 zTXt of 512 KiB each", [](auto &c, auto &) {
             const Bytes data = Compressed("t", Bytes(size_t(512) << 10, 'a'));
             for (int i = 0; i < 64; i++)
                 c.insert(c.begin() + 1, PngChunk{"zTXt", data, {}, {}});
         }},
        {"a zTXt that is no zlib stream", [](auto &c, auto &) { c.insert(c.begin() + 1, PngChunk{"zTXt", {'t', 0, 0, 1, 2, 3}, {}, {}}); }},
        {"image data reaching farther back than its window",
         [](auto &c, auto &) { c[1].data = WithWindow(icns::ZlibStream(FarRepeats()), 9); }},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<PngChunk> chunks = Good();
        Bytes tail;
        c.change(chunks, tail);
        EXPECT_FALSE(Passes(chunks, tail));
    }
    EXPECT_FALSE(emblem::IsWholeRgba8Png({}, Side, Side));
}

}  // namespace
