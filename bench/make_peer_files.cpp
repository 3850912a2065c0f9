// The icns files bench/peers.sh times emblem and icns2png on, one picture
// kind per file, plus a batch of whole files: make_peer_files DIRECTORY.
#include <cstdio>
#include <filesystem>
#include <fstream>

#include "bench/pictures.h"

namespace {

using icns::Bytes;

void Save(const std::filesystem::path &path, const Bytes &bytes)
{
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char *>(bytes.data()), std::streamsize(bytes.size()));
}

Bytes Alpha(const Bytes &argb)
{
    Bytes mask(argb.size() / 4);
    for (size_t i = 0; i < mask.size(); i++)
        mask[i] = uint8_t(i % 7 ? 0xFF : 0x80);
    return mask;
}

// The run-length coding at its worst: every value a literal packet of one.
Bytes ShortPackets(const Bytes &argb)
{
    Bytes out(4, 0);
    for (int channel = 1; channel <= 3; channel++)
        for (size_t p = 0; p < argb.size() / 4; p++)
            out.insert(out.end(), {0x00, argb[4 * p + size_t(channel)]});
    return out;
}

Bytes File(const char *type, const Bytes &payload, const char *maskType = nullptr, const Bytes &mask = {})
{
    icns::Writer writer;
    writer.Element(type, payload);
    if (maskType)
        writer.Element(maskType, mask);
    return writer.Build();
}

}  // namespace

int main(int argc, char **argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_peer_files DIRECTORY\n");
        return 2;
    }
    const std::filesystem::path dir = argv[1];
    std::filesystem::create_directories(dir / "batch");
    using bench::Draw;
    using bench::Style;

    const Bytes small = Draw(16, Style::Photo, 1), icon = Draw(128, Style::Photo, 2), art = Draw(512, Style::Noise, 3);
    Save(dir / "small.icns", File("is32", icns::EncodeChannels(small, false), "s8mk", Alpha(small)));
    Save(dir / "it32.icns", File("it32", icns::EncodeChannels(icon, true), "t8mk", Alpha(icon)));
    Save(dir / "worst-it32.icns", File("it32", ShortPackets(Draw(128, Style::Noise, 4)), "t8mk", Alpha(icon)));
    Save(dir / "art-512.icns", File("ic09", icns::EncodePngFromArgb(512, 512, art)));
    Save(dir / "png-256.icns", File("ic08", icns::EncodePngFromArgb(256, 256, Draw(256, Style::Photo, 5))));
    Save(dir / "jpeg2000-16.icns", File("icp4", icns::EncodeJp2FromArgb(16, 16, small)));
    Save(dir / "jpeg2000-256.icns", File("ic08", icns::EncodeJp2FromArgb(256, 256, Draw(256, Style::Photo, 6))));
    Save(dir / "jpeg2000-512.icns", File("ic09", icns::EncodeJp2FromArgb(512, 512, Draw(512, Style::Photo, 7))));

    // Whole files of the classic kinds, as icns2png reads them all: each
    // with every size of run-length and indexed picture, no two alike.
    for (int i = 0; i < 50; i++) {
        icns::Writer writer;
        for (auto [type, mask, side] : {std::tuple{"is32", "s8mk", 16}, std::tuple{"il32", "l8mk", 32},
                                        std::tuple{"ih32", "h8mk", 48}, std::tuple{"it32", "t8mk", 128}}) {
            const Bytes argb = Draw(side, i % 2 ? Style::Flat : Style::Photo, unsigned(100 + i * 4 + side));
            writer.Element(type, icns::EncodeChannels(argb, side == 128)).Element(mask, Alpha(argb));
        }
        Bytes indexes(32 * 32);
        for (size_t p = 0; p < indexes.size(); p++)
            indexes[p] = uint8_t(p * (i + 1) / 7);
        writer.Element("icl8", indexes).Element("ICN#", Bytes(256, uint8_t(0x5A + i)));
        Save(dir / "batch" / ("file" + std::to_string(i) + ".icns"), writer.Build());
    }
    return 0;
}
