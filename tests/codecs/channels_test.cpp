/*
 * Feeds packed colour planes to UnpackChannels and UnpackPlanes and compares the interleaved ARGB
 * pixels they write. A control byte below 0x80 announces that many plus one literals, and one from
 * 0x80 up a run of its value less 125. Output buffers are filled with a stale value first, so
 * bytes the unpacker leaves alone can be told from bytes it writes. Hand-made payloads pin down
 * cuts, short input and error codes, and payloads from the test encoder then cover whole pictures.
 */
#include <gtest/gtest.h>

#include <random>

#include "codecs/channels.h"
#include "tests/support/icns_writer.h"

namespace {

using icns::Bytes;

const uint8_t Stale = 0xEE;  // what the buffer held before

struct Result {
    ULONG code;
    Bytes argb;
};

// The payload in a block of exactly its length, so that a read past it is
// caught by the sanitizer build.
Result Unpack(const Bytes &payload, LONG pixels)
{
    // An empty payload still gets one byte of storage, while the length handed over stays 0.
    std::unique_ptr<UBYTE[]> exact(new UBYTE[payload.size() + (payload.empty() ? 1 : 0)]);
    std::copy(payload.begin(), payload.end(), exact.get());
    Result result{0, Bytes(size_t(pixels) * 4, Stale)};
    result.code = UnpackChannels(exact.get(), LONG(payload.size()), result.argb.data(), pixels);
    return result;
}

Bytes Repeat(const Bytes &part, int times)
{
    Bytes out;
    for (int i = 0; i < times; i++)
        out.insert(out.end(), part.begin(), part.end());
    return out;
}

Bytes Argb(std::initializer_list<std::array<uint8_t, 4>> pixels)
{
    Bytes out;
    for (const auto &p : pixels)
        out.insert(out.end(), p.begin(), p.end());
    return out;
}

// Repeats one pixel over the whole buffer: i % 4 picks alpha, red, green and blue in turn.
Bytes Flat(size_t pixels, std::array<uint8_t, 4> pixel)
{
    Bytes out(pixels * 4);
    for (size_t i = 0; i < out.size(); i++)
        out[i] = pixel[i % 4];
    return out;
}

// One payload with what it must give. When code is not 0, the pixels are not compared either, so
// what a failed call leaves in the buffer is not fixed by these tests.
struct Case {
    const char *name;
    Bytes payload;
    LONG pixels;
    ULONG code;
    Bytes argb;  // empty: not compared
};

// A short form for the tables below, where it marks the bytes that must stay untouched.
const uint8_t S = Stale;

TEST(UnpackChannels, Cases)
{
    // 0xFF - 125 = 130 and 0xFB - 125 = 126, together the 256 pixels of a plane, so no run crosses
    // into the next one.
    const Bytes fill = Repeat({0xFF, 0x10, 0xFB, 0x10}, 3);  // runs of 130 and 126, per plane
    Bytes leading = {0, 0, 0, 0};
    leading.insert(leading.end(), fill.begin(), fill.end());
    // A packet longer than its plane is cut: 0x07 announces eight literals, but with three pixels
    // only 1, 2 and 3 are taken, and reading goes on at the very next byte. Input that ends early
    // is no error: alpha is still 255 and unreached colours stay stale. A run without its value
    // byte is an error only while pixels are missing.
    const Case cases[] = {
        {"runs fill 256 pixels exactly", fill, 256, 0, Flat(256, {0xFF, 0x10, 0x10, 0x10})},
        {"the same after a leading word", leading, 256, 0, Flat(256, {0xFF, 0x10, 0x10, 0x10})},
        {"a bare leading word", {0, 0, 0, 0}, 256, DTERROR_INVALID_DATA, {}},
        {"a bare leading word, no pixels", {0, 0, 0, 0}, 0, DTERROR_INVALID_DATA, {}},
        {"zero literals taken as a leading word", {0, 0, 0, 0, 0x00, 1, 0x00, 2, 0x00, 3}, 1, 0, Argb({{255, 1, 2, 3}})},
        {"0x80 is a run of three", {0x80, 7, 0x80, 8, 0x80, 9}, 3, 0, Flat(3, {255, 7, 8, 9})},
        {"0xFF is a run of 130", {0xFF, 7, 0xFF, 8, 0xFF, 9}, 130, 0, Flat(130, {255, 7, 8, 9})},
        {"a run cut at the plane's end", {0xFF, 5, 0x87, 6, 0x87, 7}, 10, 0, Flat(10, {255, 5, 6, 7})},
        // The literal's fourth byte opens the green plane.
        {"a literal cut at the plane's end", {0x07, 1, 2, 3, 0x80, 9, 0x82, 4}, 3, 0,
         Argb({{255, 1, 9, 4}, {255, 2, 9, 4}, {255, 3, 9, 4}})},
        {"a payload that stops after red", {0x80, 5}, 3, 0, Argb({{255, 5, S, S}, {255, 5, S, S}, {255, 5, S, S}})},
        {"a payload that stops inside a literal", {0x03, 1, 2}, 3, 0, Argb({{255, 1, S, S}, {255, 2, S, S}, {255, S, S, S}})},
        {"a run control byte last while pixels are missing", {0x80, 5, 0x80}, 3, DTERROR_INVALID_DATA, {}},
        {"a run control byte after the blue plane", {0x80, 5, 0x80, 6, 0x80, 7, 0x80}, 3, 0, Flat(3, {255, 5, 6, 7})},
        {"no pixels", {0x80, 5}, 0, 0, {}},
        {"a payload of three bytes has no leading word", {0x00, 0x00, 0x00}, 1, 0, Argb({{255, 0, S, S}})},
        {"an empty payload", {}, 2, 0, Argb({{255, S, S, S}, {255, S, S, S}})},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Result result = Unpack(c.payload, c.pixels);
        EXPECT_EQ(result.code, c.code);
        if (c.code == 0 && !c.argb.empty()) {
            EXPECT_EQ(result.argb, c.argb);
        }
    }
}

TEST(UnpackChannels, LiteralOf128)
{
    // 0x7F is the longest literal packet, 127 + 1 = 128 values. The two runs of 130 after it are
    // cut to 128.
    Bytes payload = {0x7F};
    for (int i = 0; i < 128; i++)
        payload.push_back(uint8_t(i));
    payload.insert(payload.end(), {0xFF, 1, 0xFF, 2});
    Result result = Unpack(payload, 128);
    ASSERT_EQ(result.code, 0u);
    for (int i = 0; i < 128; i++) {
        EXPECT_EQ(result.argb[4 * i + 1], i);
        EXPECT_EQ(result.argb[4 * i + 2], 1);
        EXPECT_EQ(result.argb[4 * i + 3], 2);
    }
}

TEST(UnpackChannels, RoundTripsTheEncoder)
{
    std::mt19937 random(42);
    for (int side : {16, 32, 48, 128}) {
        for (int style = 0; style < 3; style++) {
            const size_t n = size_t(side) * side;
            Bytes argb(n * 4);
            for (size_t i = 0; i < n; i++) {
                // UnpackChannels sets alpha to 255 itself, so the source must hold the same for
                // the whole buffers to compare equal.
                argb[4 * i] = 0xFF;
                // Style 0 is noise and gives mostly literals, style 1 holds each value for seven
                // pixels, and style 2 mixes short runs and literals from three values.
                for (int c = 1; c < 4; c++)
                    argb[4 * i + c] = style == 0 ? uint8_t(random()) : style == 1 ? uint8_t((i / 7) * c) : uint8_t(random() % 3);
            }
            for (bool leadingWord : {false, true}) {
                // The number names the case: 482 is side 48, style 2.
                SCOPED_TRACE(side * 10 + style);
                Result result = Unpack(icns::EncodeChannels(argb, leadingWord), LONG(n));
                EXPECT_EQ(result.code, 0u);
                EXPECT_EQ(result.argb, argb);
            }
        }
    }
}

// The ARGB kinds' four planes, alpha first; what the payload leaves
// unreached is counted, not filled.
// No pixels: nothing is filled and no pointer is moved, not even a null one.
TEST(UnpackPlanes, ZeroPixelsTouchNothing)
{
    const UBYTE payload[] = {0x80, 0x11};
    // Starts at a value no count can have, so the 0 expected below must have been written by the
    // call.
    LONG missing = -1;
    EXPECT_EQ(UnpackPlanes(payload, LONG(sizeof payload), nullptr, 0, 4, &missing), 0u);
    EXPECT_EQ(missing, 0);
    EXPECT_EQ(UnpackChannels(payload, LONG(sizeof payload), nullptr, 0), 0u);
}

TEST(UnpackPlanes, FourPlanesAlphaFirstAndTheMissingCount)
{
    std::mt19937 random(7);
    Bytes argb(256 * 4);
    // Only five values, 0 to 240 in steps of 60, so that equal neighbours are common and both
    // packet kinds occur.
    for (auto &b : argb)
        b = uint8_t(random() % 5 * 60);
    const Bytes payload = icns::EncodeArgbPayload(argb);
    // The planes begin four bytes into the encoded payload, and UnpackPlanes takes them from
    // there.
    const Bytes planes(payload.begin() + 4, payload.end());
    std::unique_ptr<UBYTE[]> exact(new UBYTE[planes.size()]);
    std::copy(planes.begin(), planes.end(), exact.get());
    Bytes out(argb.size(), Stale);
    LONG missing = -1;
    EXPECT_EQ(UnpackPlanes(exact.get(), LONG(planes.size()), out.data(), 256, 4, &missing), 0u);
    EXPECT_EQ(missing, 0);
    EXPECT_EQ(out, argb);

    // Alpha whole, then 10 red values: the rest of red, green and blue are missing.
    const Bytes alphaOnly = {0xFF, 0x10, 0x83, 0x20, 0x09, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
    Bytes part(argb.size(), Stale);
    // The alpha runs are 130 and 6 long, which makes the 136 pixels. 0x09 then announces ten
    // literals for red, leaving 3 * 136 - 10 = 398 colour values missing.
    EXPECT_EQ(UnpackPlanes(alphaOnly.data(), LONG(alphaOnly.size()), part.data(), 136, 4, &missing), 0u);
    EXPECT_EQ(missing, 3 * 136 - 10);
    EXPECT_EQ(part[0], 0x10);
    EXPECT_EQ(part[4 * 135], 0x20);
    // The tenth red value is the last one written, and the pixel after it still holds the stale
    // byte.
    EXPECT_EQ(part[4 * 9 + 1], 10);
    EXPECT_EQ(part[4 * 10 + 1], Stale);
}

}  // namespace
