// The chunk rules a PNG must keep to be stored as it is, its zlib header,
// and its size read from the header alone.
#include <gtest/gtest.h>
#include <zlib.h>

#include <cstring>

#include "format/png_layout.h"
#include "tests/support/icns_writer.h"

namespace {

using icns::Bytes;
using icns::PngChunk;

// CRCs and inflating by zlib; the image data gathered.
struct ZlibReader : PngChunkReader {
    Bytes imageData;

    ZlibReader()
    {
        pcr_Crc32 = [](PngChunkReader *, ULONG crc, const UBYTE *data, ULONG length) {
            return ULONG(crc32(crc, data, length));
        };
        pcr_ImageData = [](PngChunkReader *self, const UBYTE *data, ULONG length) -> BOOL {
            auto &gathered = static_cast<ZlibReader *>(self)->imageData;
            gathered.insert(gathered.end(), data, data + length);
            return TRUE;
        };
        pcr_InflatedLength = [](PngChunkReader *, const UBYTE *data, ULONG length, ULONG limit) -> LONG {
            Bytes out(size_t(limit) + 1);
            uLongf made = uLongf(out.size());
            uLong used = length;
            const int status = uncompress2(out.data(), &made, data, &used);
            return status == Z_OK && used == length && made <= limit ? LONG(made) : -1;
        };
    }
};

bool Walks(const Bytes &png, ULONG side)
{
    ZlibReader reader;
    return WalkRgba8Png(png.data(), ULONG(png.size()), side, side, &reader);
}

Bytes Compressed(const char *keyword, size_t bytes)
{
    Bytes data(keyword, keyword + std::strlen(keyword) + 1);
    data.push_back(0);
    const Bytes stream = icns::ZlibStream(Bytes(bytes, 'a'));
    data.insert(data.end(), stream.begin(), stream.end());
    return data;
}

TEST(PngLayout, TheChunksOfAStoredPng)
{
    Bytes argb;
    for (int i = 0; i < 16 * 16; i++)
        argb.insert(argb.end(), {uint8_t(i), uint8_t(i * 3), 0x40, uint8_t(255 - i)});
    const Bytes plain = icns::EncodePngFromArgb(16, 16, argb);
    const std::vector<PngChunk> chunks = icns::SplitPng(plain);  // IHDR IDAT IEND
    auto with = [&](const PngChunk &chunk, size_t at = 1) {
        std::vector<PngChunk> changed = chunks;
        changed.insert(changed.begin() + long(at), chunk);
        return icns::JoinPng(changed);
    };
    auto changed = [&](size_t index, auto change) {
        std::vector<PngChunk> copy = chunks;
        change(copy[index]);
        return icns::JoinPng(copy);
    };
    std::vector<PngChunk> split = chunks;
    const Bytes stream = split[1].data;
    split[1].data.assign(stream.begin(), stream.begin() + 10);
    split.insert(split.begin() + 2, PngChunk{"IDAT", Bytes(stream.begin() + 10, stream.end()), {}, {}});
    std::vector<PngChunk> apart = split;
    apart.insert(apart.begin() + 2, PngChunk{"tEXt", Bytes{'a', 0, 'b'}, {}, {}});
    Bytes trailing = plain;
    trailing.push_back(0);

    const struct {
        const char *what;
        Bytes png;
        bool walks;
    } cases[] = {
        {"a plain RGBA PNG", plain, true},
        {"a text chunk", with({"tEXt", Bytes{'C', 0, 'h', 'i'}, {}, {}}), true},
        {"an iCCP of 3 KiB", with({"iCCP", Compressed("icc", 3144), {}, {}}), true},
        {"the image data in two chunks", icns::JoinPng(split), true},
        {"a private ancillary chunk", with({"prVt", Bytes{1}, {}, {}}), true},
        {"the image data split by a chunk", icns::JoinPng(apart), false},
        {"a PLTE of 4 bytes", with({"PLTE", Bytes(4, 1), {}, {}}), false},
        {"a tRNS", with({"tRNS", Bytes(6, 0), {}, {}}), false},
        {"a gAMA of 3 bytes", with({"gAMA", Bytes(3, 1), {}, {}}), false},
        {"a gAMA after the image", with({"gAMA", Bytes(4, 1), {}, {}}, 2), false},
        {"an sRGB", with({"sRGB", Bytes(1, 0), {}, {}}), true},
        {"a zTXt of 4 MiB", with({"zTXt", Compressed("t", size_t(4) << 20), {}, {}}), false},
        {"an acTL", with({"acTL", Bytes(8, 0), {}, {}}), false},
        {"an unknown critical chunk", with({"CRIT", Bytes(1, 0), {}, {}}), false},
        {"the reserved bit set", with({"text", Bytes{'a', 0, 'b'}, {}, {}}), false},
        {"a wrong CRC", changed(1, [](PngChunk &c) { c.crc = 1; }), false},
        {"a length past the end", changed(1, [](PngChunk &c) { c.length = 1u << 20; }), false},
        {"interlaced", changed(0, [](PngChunk &c) { c.data[12] = 1; }), false},
        {"RGB", changed(0, [](PngChunk &c) { c.data[9] = 2; }), false},
        {"16-bit", changed(0, [](PngChunk &c) { c.data[8] = 16; }), false},
        {"of another size", changed(0, [](PngChunk &c) { c.data[3] = 17; }), false},
        {"IEND of a byte", changed(2, [](PngChunk &c) { c.data = {0}; }), false},
        {"a byte after IEND", trailing, false},
        {"no signature", Bytes(plain.begin() + 8, plain.end()), false},
    };
    for (const auto &c : cases)
        EXPECT_EQ(Walks(c.png, 16), c.walks) << c.what;
    // Two sRGB chunks: one may appear once.
    std::vector<PngChunk> twice = chunks;
    twice.insert(twice.begin() + 1, {{"sRGB", Bytes(1, 0), {}, {}}, {"sRGB", Bytes(1, 0), {}, {}}});
    EXPECT_FALSE(Walks(icns::JoinPng(twice), 16)) << "two sRGB";
    // What libspng refuses to IEND, which a PNG stored as it is must not
    // hold: a bKGD or hIST before the palette, and more than 1,000 text,
    // sPLT and eXIf chunks in the whole file, after the image too.
    const PngChunk palette = {"PLTE", Bytes(3, 9), {}, {}}, background = {"bKGD", Bytes(6, 0), {}, {}};
    std::vector<PngChunk> order = chunks;
    order.insert(order.begin() + 1, {palette, background});
    EXPECT_TRUE(Walks(icns::JoinPng(order), 16)) << "bKGD after PLTE";
    std::swap(order[1], order[2]);
    EXPECT_FALSE(Walks(icns::JoinPng(order), 16)) << "bKGD before PLTE";
    for (size_t count : {size_t(1000), size_t(1001)}) {
        std::vector<PngChunk> texts = chunks;
        for (size_t i = 0; i < count; i++)
            texts.insert(i % 2 ? texts.begin() + 1 : texts.end() - 1, PngChunk{"tEXt", Bytes{'n', 0, 'v'}, {}, {}});
        EXPECT_EQ(Walks(icns::JoinPng(texts), 16), count == 1000) << count << " text chunks";
    }

    ZlibReader reader;
    ASSERT_TRUE(WalkRgba8Png(plain.data(), ULONG(plain.size()), 16, 16, &reader));
    EXPECT_EQ(reader.imageData, stream) << "the image data handed on whole";
}

// A zlib stream deflated with this window, its header saying so; with
// declared, its header claiming that window instead.
Bytes Deflated(const Bytes &data, int windowBits, int declared = 0, int level = 9)
{
    z_stream z{};
    EXPECT_EQ(deflateInit2(&z, level, Z_DEFLATED, windowBits, 9, Z_DEFAULT_STRATEGY), Z_OK);
    Bytes out(deflateBound(&z, uLong(data.size())));
    z.next_in = const_cast<Bytef *>(data.data());
    z.avail_in = uInt(data.size());
    z.next_out = out.data();
    z.avail_out = uInt(out.size());
    EXPECT_EQ(deflate(&z, Z_FINISH), Z_STREAM_END);
    out.resize(z.total_out);
    deflateEnd(&z);
    if (declared) {
        out[0] = UBYTE(((declared - 8) << 4) | 8);
        out[1] = UBYTE((out[1] & 0xE0) | (31 - (ULONG(out[0]) << 8 | (out[1] & 0xE0)) % 31) % 31);
    }
    return out;
}

// The header: deflate, no dictionary, its check bits. The window: a reader
// that sizes it by the header refuses only a reference farther back, so a
// small window over long data fits unless a reference goes past it.
TEST(PngLayout, AZlibStreamMustFitItsWindow)
{
    const struct {
        UBYTE cmf, flg;
        bool fits;
    } headers[] = {
        {0x78, 0x9C, true},  {0x18, 0x19, true}, {0x78, 0x9D, false},        // check bits wrong
        {0x78, 0xBB, false},                                                 // a preset dictionary
        {0x79, 0x9C ^ 0x1F, false},                                          // not deflate
        {0x88, 0x98, false},                                                 // a window past 32 KiB
    };
    for (const auto &h : headers)
        EXPECT_EQ(bool(ZlibHeaderFits(h.cmf, h.flg)), h.fits) << std::hex << int(h.cmf) << " " << int(h.flg);

    // Text that repeats at 600 and at 3,000 bytes: within a 1 KiB window
    // only the nearer repeats are found.
    Bytes text;
    uint32_t state = 7;
    for (int i = 0; i < 600; i++)
        text.push_back(uint8_t('a' + ((state = state * 1103515245u + 12345u) >> 27)));
    Bytes data;
    for (int i = 0; i < 12; i++)
        data.insert(data.end(), text.begin(), text.end());
    const struct {
        const char *what;
        Bytes stream;
        bool fits;
    } streams[] = {
        {"32 KiB", Deflated(data, 15), true},
        {"1 KiB over 7,200 bytes, as macOS writes profiles", Deflated(data, 10), true},
        {"512 bytes over 7,200 bytes", Deflated(data, 9), true},
        {"deflated with 32 KiB, claiming 512 bytes", Deflated(data, 15, 9), false},
        {"claiming 512 bytes over 500 bytes", Deflated(Bytes(data.begin(), data.begin() + 500), 15, 9), true},
        {"stored blocks, claiming 256 bytes", Deflated(data, 15, 8, 0), true},
        {"cut short", [&] {
             Bytes cut = Deflated(data, 9);
             cut.resize(cut.size() / 2);
             return cut;
         }(), false},
    };
    for (const auto &c : streams)
        EXPECT_EQ(bool(ZlibStreamFits(c.stream.data(), ULONG(c.stream.size()), data.size())), c.fits) << c.what;
}

TEST(PngLayout, TheSizeIsReadFromTheHeader)
{
    const Bytes png = icns::EncodePngFromArgb(3, 2, Bytes(3 * 2 * 4, 0x80));
    ULONG width = 0, height = 0;
    ASSERT_TRUE(ReadPngSize(png.data(), ULONG(png.size()), &width, &height));
    EXPECT_EQ(width, 3u);
    EXPECT_EQ(height, 2u);
    std::vector<PngChunk> chunks = icns::SplitPng(png);
    chunks[0].data[3] = 0;  // width 0
    const Bytes empty = icns::JoinPng(chunks);
    chunks[0].data[1] = 1;  // width 65536
    const Bytes huge = icns::JoinPng(chunks);
    for (const Bytes &refused : {empty, huge, Bytes(png.begin(), png.begin() + 20), Bytes(png.begin() + 1, png.end())})
        EXPECT_FALSE(ReadPngSize(refused.data(), ULONG(refused.size()), &width, &height));
}

// Two rows of 2 pixels (9 bytes each), fed in windows that split them.
TEST(PngLayout, RowsAreJudgedAsTheyAreInflated)
{
    Bytes rows(18, 0x77);
    rows[0] = 4;
    rows[9] = 1;
    auto judge = [](const Bytes &bytes, std::initializer_list<size_t> windows, bool *complete) {
        PngRowsCheck check;
        BeginPngRowsCheck(&check, 2, 2);
        size_t at = 0;
        for (size_t window : windows) {
            if (!CheckPngRows(&check, bytes.data() + at, ULONG(window)))
                return false;
            at += window;
        }
        *complete = PngRowsComplete(&check);
        return true;
    };
    bool complete = false;
    EXPECT_TRUE(judge(rows, {18}, &complete));
    EXPECT_TRUE(complete);
    EXPECT_TRUE(judge(rows, {4, 6, 8}, &complete)) << "a row begun in the middle of a window";
    EXPECT_TRUE(complete);
    EXPECT_TRUE(judge(rows, {9}, &complete));
    EXPECT_FALSE(complete) << "a row short";
    Bytes badFilter = rows;
    badFilter[9] = 5;
    EXPECT_FALSE(judge(badFilter, {9, 9}, &complete)) << "a filter PNG has not, beginning a window";
    EXPECT_FALSE(judge(badFilter, {5, 13}, &complete)) << "the same inside one";
    Bytes longer = rows;
    longer.push_back(0);
    EXPECT_FALSE(judge(longer, {10, 9}, &complete)) << "a byte past the last row";
}

}  // namespace

namespace {

// The colour chunks a PNG with these after its header gives, by type.
std::string ColoursOf(const std::vector<PngChunk> &added)
{
    std::vector<PngChunk> chunks = icns::SplitPng(icns::EncodePngFromArgb(2, 2, Bytes(16, 0x80)));
    chunks.insert(chunks.begin() + 1, added.begin(), added.end());
    const Bytes png = icns::JoinPng(chunks);
    ZlibReader reader;
    const ULONG length = CopyColourChunks(png.data(), ULONG(png.size()), &reader, nullptr);
    Bytes out(length);
    EXPECT_EQ(CopyColourChunks(png.data(), ULONG(png.size()), &reader, out.data()), length);
    std::string types;
    for (ULONG at = 0; at + 12 <= length; at += 12 + (ULONG(out[at]) << 24 | ULONG(out[at + 1]) << 16 | ULONG(out[at + 2]) << 8 | out[at + 3])) {
        if (!types.empty())
            types += ' ';
        types.append(reinterpret_cast<const char *>(&out[at + 4]), 4);
    }
    return types;
}

}  // namespace

// The colour chunks carried into an encoding: whole, of their rules, the
// first of each type, before the image; the rest of the file left alone.
TEST(PngLayout, ColourChunksAreCarriedWholeAndOfTheirRules)
{
    const PngChunk gama = {"gAMA", {0, 0, 0xB1, 0x8F}, {}, {}}, srgb = {"sRGB", {0}, {}, {}};
    const PngChunk iccp = {"iCCP", Compressed("Display P3", 560), {}, {}};
    const struct {
        std::vector<PngChunk> added;
        const char *colours;
    } cases[] = {
        {{}, ""},
        {{iccp, gama, {"cHRM", Bytes(32, 1), {}, {}}, {"cICP", {1, 13, 0, 1}, {}, {}}}, "iCCP gAMA cHRM cICP"},
        {{srgb, {"tEXt", {'a', 0, 'b'}, {}, {}}, gama}, "sRGB gAMA"},
        {{gama, gama}, "gAMA"},
        {{{"gAMA", {0, 0, 0xB1, 0x8F}, {}, 7u}, srgb}, "sRGB"},
        {{{"gAMA", {0, 0, 0xB1}, {}, {}}}, ""},
        {{{"iCCP", {'p', 0, 0, 'x', 'y'}, {}, {}}}, ""},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.colours);
        EXPECT_EQ(ColoursOf(c.added), c.colours);
    }
}
