// The channel packer makes the fewest bytes: as few as an exhaustive search
// over every packing finds, on random channels, on real ones and on the
// tails that trip other writers; and what it makes unpacks to the channel.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <random>

#include "codecs/channel_packer.h"
#include "codecs/channels.h"
#include "tests/support/fewest_packing.h"
#include "tests/support/icns_walk.h"
#include "tests/support/icns_writer.h"

namespace {

using icns::Bytes;

// The measure every packed size is held to: the length found by an exhaustive search over the same
// samples, which shares no code with the packer.
size_t FewestBytes(const Bytes &channel)
{
    return testing_support::FewestBytes(channel.data(), channel.size());
}

Bytes Pack(const Bytes &channel)
{
    // The output starts at the packer's own upper bound and is cut to the returned length
    // afterwards, so the bound must hold before the packer writes.
    Bytes out(PackedChannelBound(ULONG(channel.size())));
    // The scratch size is given in bytes but held in ULONGs. The division rounds down, so the
    // extra element covers a remainder and keeps the vector from being empty.
    std::vector<ULONG> scratch(ChannelPackerScratchBytes(ULONG(channel.size())) / 4 + 1);
    out.resize(PackChannel(channel.data(), ULONG(channel.size()), 1, out.data(), scratch.data()));
    return out;
}

// The channel as red, green and blue at once, unpacked by the reader.
Bytes Unpacked(const Bytes &packed, size_t count)
{
    // UnpackChannels expects red, green and blue one after another, so the same packed plane goes
    // in three times. Each must end exactly at its last pixel, or the next would start in the
    // wrong place.
    Bytes payload;
    for (int plane = 0; plane < 3; plane++)
        payload.insert(payload.end(), packed.begin(), packed.end());
    Bytes argb(count * 4);
    EXPECT_EQ(UnpackChannels(payload.data(), LONG(payload.size()), argb.data(), LONG(count)), 0u);
    Bytes channel(count);
    // Byte 0 of each pixel is alpha, so red is at 1. The other two planes are not compared here.
    for (size_t i = 0; i < count; i++)
        channel[i] = argb[i * 4 + 1];
    return channel;
}

// Checks size and content together: a short result that lost samples would pass the first test
// alone, and a wasteful one would pass the last.
void ExpectFewestAndWhole(const Bytes &channel, const std::string &what)
{
    SCOPED_TRACE(what);
    const Bytes packed = Pack(channel);
    EXPECT_EQ(packed.size(), FewestBytes(channel));
    EXPECT_LE(packed.size(), PackedChannelBound(ULONG(channel.size())));
    EXPECT_EQ(Unpacked(packed, channel.size()), channel);
}

Bytes Same(size_t length, uint8_t value)
{
    return Bytes(length, value);
}

// The left side is taken by value, so appending to it leaves the caller's channel as it was.
Bytes operator+(Bytes a, const Bytes &b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

TEST(ChannelPacker, TheEdgesOfPacketsAndTails)
{
    // A run packet takes two bytes for 3 to 130 samples, a literal packet one byte plus its 1 to
    // 128 samples. For 132 equal samples a greedy 130 and two literals cost 2 + 3 = 5 bytes, while
    // runs of 129 and 3 cost 4. For 131, 130 and one literal already reach 4.
    const struct {
        const char *what;
        Bytes channel;
    } cases[] = {
        {"one sample", {7}},
        {"two samples", {7, 7}},
        {"a run of three", Same(3, 9)},
        {"a run of 130", Same(130, 9)},
        {"a run of 131: a run and a literal of one", Same(131, 9)},
        {"a run of 132", Same(132, 9)},
        {"a run of 133: two runs", Same(133, 9)},
        {"a run then a tail of one literal", Same(10, 9) + Bytes{1}},
        {"a run then a tail of two literals", Same(10, 9) + Bytes{1, 2}},
        {"a run then two equal samples", Same(10, 9) + Bytes{1, 1}},
        {"128 literals", [] { Bytes b(128); for (int i = 0; i < 128; i++) b[i] = uint8_t(i); return b; }()},
        {"129 literals", [] { Bytes b(129); for (int i = 0; i < 129; i++) b[i] = uint8_t(i); return b; }()},
        {"literals split by pairs", Bytes{1, 2, 3, 3, 4, 5, 5, 6, 7, 7, 8}},
        {"literals split by a run of three", Bytes{1, 2, 3, 3, 3, 4, 5}},
        {"a run inside 127 literals", Same(60, 1) + Bytes{1, 2, 3} + Same(3, 4) + Bytes{5, 6, 7}},
    };
    for (const auto &c : cases)
        ExpectFewestAndWhole(c.channel, c.what);
}

TEST(ChannelPacker, RandomChannelsOfEveryAlphabet)
{
    // The fixed seed makes a failing channel come back on the next run.
    std::mt19937 random(20261220);
    for (int alphabet : {2, 3, 4, 16, 256})
        for (size_t length : {1, 2, 5, 127, 128, 129, 130, 131, 256, 1000, 16384})
            for (int round = 0; round < 3; round++) {
                Bytes channel(length);
                // Runs of random lengths, so that every packet length meets every other.
                for (size_t i = 0; i < length;) {
                    const uint8_t value = uint8_t(random() % alphabet);
                    // Round 0 draws single samples, round 1 stretches of 1 to 6, round 2 stretches
                    // of 1 to 200, which can pass the 130 a run holds. The last stretch is cut at
                    // the channel's end.
                    for (size_t n = 1 + random() % (round == 0 ? 1 : round == 1 ? 6 : 200); n-- > 0 && i < length;)
                        channel[i++] = value;
                }
                ExpectFewestAndWhole(channel, std::to_string(alphabet) + " values, " + std::to_string(length) + " long");
            }
}

// The sample's own 32-bit pictures, their channels as a drawing makes them.
TEST(ChannelPacker, RealChannels)
{
    std::ifstream in(EMBLEM_SOURCE_DIR "/examples/sample.icns", std::ios::binary);
    const Bytes file(std::istreambuf_iterator<char>(in), {});
    ASSERT_GT(file.size(), 8u);
    int channels = 0;
    for (const icns::Piece &element : icns::WalkElements(file)) {
        const std::string &type = element.type;
        const int side = type == "is32" ? 16 : type == "il32" ? 32 : type == "ih32" ? 48 : type == "it32" ? 128 : 0;
        if (!side)
            continue;
        Bytes argb(size_t(side) * side * 4);
        ASSERT_EQ(UnpackChannels(&file[element.data], LONG(element.length), argb.data(), side * side), 0u) << type;
        for (int c = 1; c < 4; c++, channels++) {
            Bytes channel(size_t(side) * side);
            for (size_t i = 0; i < channel.size(); i++)
                channel[i] = argb[i * 4 + c];
            ExpectFewestAndWhole(channel, type + " channel " + std::to_string(c));
        }
    }
    EXPECT_EQ(channels, 12);
}

}  // namespace

// Planes packed to exactly three bytes a pixel would be read as raw RGB by
// a reader that tests the length: one literal is split, a byte more, and
// the packets still unpack to the planes.
TEST(ChannelPacker, NoPackingIsAsLongAsRawRgb)
{
    const ULONG pixels = 16 * 16;
    Bytes argb(pixels * 4);
    for (ULONG i = 0; i < pixels; i++) {
        argb[i * 4] = 0xFF;
        argb[i * 4 + 1] = uint8_t(i < 8 ? 200 : i % 2);  // one run of 8, then no repeats
        argb[i * 4 + 2] = uint8_t(i % 3);
        argb[i * 4 + 3] = uint8_t(i % 5);
    }
    Bytes packed(3 * PackedChannelBound(pixels) + 1);
    std::vector<uint32_t> scratch(ChannelPackerScratchBytes(pixels) / 4 + 1);
    const ULONG length = PackPlanes(argb.data(), pixels, 1, packed.data(), scratch.data());
    ASSERT_EQ(length, 3 * pixels) << "the case in point";
    const ULONG kept = AvoidRawLength(packed.data(), length, pixels);
    EXPECT_EQ(kept, length + 1);
    Bytes back(pixels * 4, 0);
    ASSERT_EQ(UnpackChannels(packed.data(), LONG(kept), back.data(), LONG(pixels)), 0u);
    for (ULONG i = 0; i < pixels; i++)
        for (int c = 1; c < 4; c++)
            EXPECT_EQ(back[i * 4 + c], argb[i * 4 + c]) << i << " " << c;
    EXPECT_EQ(AvoidRawLength(packed.data(), 100, pixels), 100u) << "any other length stays";
}
