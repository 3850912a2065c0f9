// Writes the seed corpus of each fuzz target from the project's own icns
// writer: fuzz/make-corpus.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>

#include "tests/support/icns_writer.h"

namespace {

using icns::Bytes;

std::filesystem::path root;

void Seed(const std::string &target, const std::string &name, const Bytes &bytes)
{
    std::filesystem::create_directories(root / target);
    std::ofstream out(root / target / name, std::ios::binary);
    out.write(reinterpret_cast<const char *>(bytes.data()), std::streamsize(bytes.size()));
}

Bytes Prefixed(uint8_t selector, const Bytes &payload)
{
    Bytes out{selector};
    out.insert(out.end(), payload.begin(), payload.end());
    return out;
}

// Bands of flat colour with a few literal pixels: both packet kinds, and
// small files.
Bytes Drawing(int side, int seed)
{
    std::mt19937 random{unsigned(seed)};
    Bytes argb(size_t(side) * side * 4);
    for (size_t p = 0; p < argb.size() / 4; p++) {
        const bool speck = random() % 50 == 0;
        const size_t band = p / size_t(side) / 4;
        argb[4 * p] = p % size_t(side) < size_t(side) / 8 ? 0x00 : 0xFF;
        for (int c = 1; c < 4; c++)
            argb[4 * p + size_t(c)] = speck ? uint8_t(random()) : uint8_t(band * 40 * size_t(c));
    }
    return argb;
}

}  // namespace

int main(int argc, char **argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_corpus DIRECTORY\n");
        return 2;
    }
    root = argv[1];

    const Bytes small = Drawing(16, 1), medium = Drawing(32, 2), large = Drawing(128, 3), jpeg = Drawing(256, 4);
    Bytes indexes(256);
    for (size_t i = 0; i < indexes.size(); i++)
        indexes[i] = uint8_t(i % 16);
    Bytes mask(256);
    for (size_t i = 0; i < mask.size(); i++)
        mask[i] = small[4 * i];

    Seed("load", "classic.icns",
         icns::Writer()
             .Element("ics#", icns::OneBitPlanes(16, 16, Bytes(256, 1), Bytes(256, 1)))
             .Element("ics4", icns::PackNibbles(indexes))
             .Element("ics8", indexes)
             .Element("is32", icns::EncodeChannels(small, false))
             .Element("s8mk", mask)
             .Element("il32", icns::EncodeChannels(medium, false))
             .Build());
    Seed("load", "modern.icns",
         icns::Writer()
             .Element("TOC ", Bytes(24, 0))
             .Element("ic04", icns::EncodeArgbPayload(small))
             .Element("icp4", icns::EncodePngFromArgb(16, 16, small))
             .Element("ic11", icns::EncodePngFromArgb(32, 32, medium))
             .Element("icp5", icns::EncodeJp2FromArgb(32, 32, medium))
             .Build());
    const Bytes dark = icns::Writer().Element("is32", icns::EncodeChannels(small, false)).Element("s8mk", mask).Build();
    Seed("load", "later.icns",
         icns::Writer()
             .Element("icp4", icns::EncodeChannels(small, false))
             .Element("s8mk", mask)
             .Element("ic07", icns::EncodePngFromArgb(16, 8, Bytes(small.begin(), small.begin() + 16 * 8 * 4)))
             .Element("sb24", icns::EncodePngFromArgb(24, 24, Bytes(24 * 24 * 4, 0x60)))
             .Element("slct", Bytes(dark.begin() + 8, dark.end()))
             .Build());
    Seed("load", "it32.icns", icns::Writer().Element("it32", icns::EncodeChannels(large, true)).Build());
    Seed("load", "ic08.icns", icns::Writer().Element("ic08", icns::EncodeJp2FromArgb(256, 256, jpeg)).Build());

    // PNG payloads: whole and valid, and as a reader that stops at the
    // image data would take them though strict ones refuse them.
    const Bytes png = icns::EncodePngFromArgb(32, 32, medium);
    Seed("passthrough", "valid.icns", icns::Writer().Element("ic11", png).Element("ic07", icns::EncodePngFromArgb(16, 8, Bytes(small.begin(), small.begin() + 16 * 8 * 4))).Build());
    std::vector<icns::PngChunk> chunks = icns::SplitPng(png);
    chunks[1].crc = 0;
    Seed("passthrough", "bad-crc.icns", icns::Writer().Element("ic11", icns::JoinPng(chunks)).Build());
    chunks = icns::SplitPng(png);
    chunks.insert(chunks.end() - 1, icns::PngChunk{"fdAT", Bytes(12, 0), {}, {}});
    chunks.insert(chunks.begin() + 1, icns::PngChunk{"acTL", Bytes{0, 0, 0, 1, 0, 0, 0, 0}, {}, {}});
    Seed("passthrough", "animated.icns", icns::Writer().Element("ic11", icns::JoinPng(chunks)).Build());
    Bytes trailing = png;
    trailing.insert(trailing.end(), 40, 0xAA);
    Seed("passthrough", "after-iend.icns", icns::Writer().Element("ic11", trailing).Build());

    Seed("channels", "rgb-16", Prefixed(0, icns::EncodeChannels(small, false)));
    Seed("channels", "rgb-128-leading-word", Prefixed(4, icns::EncodeChannels(large, true)));
    Bytes planes = icns::EncodePlane(Bytes(256, 0x80));
    const Bytes colours = icns::EncodeChannels(small, false);
    planes.insert(planes.end(), colours.begin(), colours.end());
    Seed("channels", "argb-16", Prefixed(8, planes));

    // Channels for the packer: a drawing's red, runs around the packets'
    // limits, and tails of one and two literal bytes.
    Bytes red(small.size() / 4);
    for (size_t i = 0; i < red.size(); i++)
        red[i] = small[4 * i + 1];
    Seed("packer", "drawing-16", red);
    Bytes runs(130, 7);
    runs.insert(runs.end(), {1, 2, 2, 2, 3});
    runs.insert(runs.end(), 131, 9);
    Seed("packer", "runs", runs);
    Bytes tail(40, 5);
    tail.push_back(6);
    Seed("packer", "tail-of-one", tail);
    tail.push_back(7);
    Seed("packer", "tail-of-two", tail);

    Seed("jpeg2000", "argb-256", Prefixed(0, icns::EncodeJp2FromArgb(256, 256, jpeg)));
    Seed("jpeg2000", "argb-16", Prefixed(2, icns::EncodeJp2FromArgb(16, 16, small)));
    return 0;
}
