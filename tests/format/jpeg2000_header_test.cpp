// What a JP2 payload claims, read by the system itself.
#include <gtest/gtest.h>

#include "format/jpeg2000_header.h"
#include "tests/support/icns_writer.h"

namespace {

using icns::Bytes;

// Fills each component with the same value, because the tests look only at what the header claims
// and never at the pixels.
Bytes Flat(int side, int components)
{
    std::vector<icns::Jp2Component> c(static_cast<size_t>(components));
    for (auto &k : c)
        k.samples.assign(size_t(side) * side, 3);
    return icns::EncodeJp2(side, side, c);
}

// False covers both a refused header and a size other than the one asked for.
bool Fits(const Bytes &jp2, ULONG width, ULONG height)
{
    ULONG w = 0, h = 0;
    return Jpeg2000HeaderSize(jp2.data(), ULONG(jp2.size()), &w, &h) && w == width && h == height;
}

TEST(Jpeg2000Header, FourFullComponentsOfTheElementsSizeFit)
{
    const Bytes good = Flat(64, 4);
    EXPECT_TRUE(Fits(good, 64, 64));
    EXPECT_FALSE(Fits(good, 64, 32));
    EXPECT_FALSE(Fits(good, 128, 128));
    EXPECT_FALSE(Fits(Flat(64, 3), 64, 64));
    EXPECT_FALSE(Fits(Flat(64, 5), 64, 64));
    // A palette may make the four channels of one component.
    EXPECT_TRUE(Fits(icns::AddJp2Palette(Flat(64, 1), 4, 8), 64, 64));
    EXPECT_FALSE(Fits(icns::AddJp2Palette(Flat(64, 1), 3, 8), 64, 64));
    // The samples are still those of a 64 x 64 picture, so this fails only if the size is taken
    // from the header.
    EXPECT_FALSE(Fits(icns::ClaimJp2Size(good, 65535, 65535), 64, 64));
}

TEST(Jpeg2000Header, WhatIsNoJp2FileNeverFits)
{
    const Bytes good = Flat(16, 4);
    ULONG w, h;
    EXPECT_FALSE(Jpeg2000HeaderSize(nullptr, 0, &w, &h));
    // Tries each length from 0 up to 199 bytes, or up to one byte short of the file when that
    // comes first.
    for (size_t keep = 0; keep < good.size() && keep < 200; keep++)
        EXPECT_FALSE(Fits(Bytes(good.begin(), good.begin() + long(keep)), 16, 16)) << keep;
    Bytes signature = good;
    // A box starts with four bytes of length, so byte 4 is the first letter of its type.
    signature[4] = 'x';
    EXPECT_FALSE(Fits(signature, 16, 16));
    Bytes boxLength = good;
    // The length is stored highest byte first, so this turns 12 into 0xFF00000C.
    boxLength[0] = 0xFF;  // the signature box claims more than there is
    EXPECT_FALSE(Fits(boxLength, 16, 16));
}

}  // namespace
