// Draws the sample emblem — a badge with a star — at every icon size and
// writes one element of each of the 22 kinds into an icns file.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <string>

#include "codecs/palettes.h"
#include "tests/support/icns_writer.h"

namespace {

using icns::Bytes;

// Components run from 0 to 1, and the colour is not multiplied by alpha.
struct Rgba {
    double r, g, b, a;
};

// The drawing, in coordinates from 0 to 1.
Rgba Paint(double x, double y)
{
    // Measured from the centre, so the badge's four corners share one formula.
    const double cx = x - 0.5, cy = y - 0.5;
    // A rounded square badge.
    const double qx = std::fabs(cx) - 0.32, qy = std::fabs(cy) - 0.32;
    // Signed distance to the badge's edge, negative inside: a square of half-side 0.32 grown by a
    // corner radius of 0.12. The centre gives -0.32 - 0.12 = -0.44, and x = 0.94 at mid-height
    // gives 0.
    const double outside = std::hypot(std::max(qx, 0.0), std::max(qy, 0.0)) + std::min(std::max(qx, qy), 0.0) - 0.12;
    if (outside > 0)
        return {0, 0, 0, 0};
    // The outermost 0.035 inside the edge.
    if (outside > -0.035)
        return {0.08, 0.10, 0.22, 1};  // border
    // A five-pointed star.
    const double angle = std::atan2(cy, cx) + M_PI / 2;
    const double radius = std::hypot(cx, cy);
    // The angle within one of five equal sectors, from -36 to 36 degrees. Adding two full turns
    // keeps fmod's argument positive, as its result takes the argument's sign.
    const double sector = std::fmod(angle + 4 * M_PI, 2 * M_PI / 5) - M_PI / 5;
    // With the term added in the test below, the outline reaches 0.17 + 0.06 = 0.23 in the middle
    // of a sector and falls to about 0.12 where two sectors meet.
    const double edge = 0.17 / std::cos(sector) * (1 - 0.45 * std::fabs(sector) / (M_PI / 5));
    if (radius < edge + 0.06 * (1 - std::fabs(sector) / (M_PI / 5)))
        return {1.0, 0.82, 0.18, 1};
    // A gradient from teal at the top to deep blue at the bottom.
    return {0.05 + 0.1 * x, 0.55 - 0.35 * y, 0.65 - 0.15 * y, 1};
}

std::vector<Rgba> Render(int width, int height)
{
    std::vector<Rgba> pixels;
    const int samples = 4;
    const int side = std::max(width, height);
    for (int py = 0; py < height; py++) {
        for (int px = 0; px < width; px++) {
            Rgba sum{0, 0, 0, 0};
            for (int sy = 0; sy < samples; sy++)
                for (int sx = 0; sx < samples; sx++) {
                    // Pictures that are wider than high show the middle band.
                    const double x = (px + (sx + 0.5) / samples) / side;
                    // For 16 x 12 the offset is 2 rows, so y stays between 2/16 and 14/16.
                    const double y = (py + (sy + 0.5) / samples + (side - height) / 2.0) / side;
                    Rgba c = Paint(x, y);
                    sum = {sum.r + c.r * c.a, sum.g + c.g * c.a, sum.b + c.b * c.a, sum.a + c.a};
                }
            const double n = samples * samples;
            pixels.push_back(sum.a > 0 ? Rgba{sum.r / sum.a, sum.g / sum.a, sum.b / sum.a, sum.a / n} : Rgba{0, 0, 0, 0});
        }
    }
    return pixels;
}

// Rounds to the nearest level: 0.5 becomes 128.
uint8_t Byte(double v)
{
    return uint8_t(std::lround(std::clamp(v, 0.0, 1.0) * 255));
}

// Squared distance with green weighing most and blue least; on a tie the lower index wins. Alpha
// is ignored, so callers deal with transparency first.
uint8_t Nearest(const ColorRegister *palette, int count, const Rgba &c)
{
    int best = 0;
    // Negative until the first entry has been measured.
    long bestDistance = -1;
    for (int i = 0; i < count; i++) {
        const long dr = palette[i].red - Byte(c.r), dg = palette[i].green - Byte(c.g), db = palette[i].blue - Byte(c.b);
        const long distance = dr * dr * 3 + dg * dg * 4 + db * db * 2;
        if (bestDistance < 0 || distance < bestDistance) {
            best = i;
            bestDistance = distance;
        }
    }
    return uint8_t(best);
}

Bytes OneBit(int w, int h)
{
    std::vector<Rgba> pixels = Render(w, h);
    Bytes picture, mask;
    for (const Rgba &c : pixels) {
        // A set bit is a dark pixel: the border's brightness is about 0.11 and gives 1, the star's
        // about 0.80 and gives 0. Transparent pixels count as black and are hidden by the mask.
        picture.push_back(0.3 * c.r + 0.59 * c.g + 0.11 * c.b < 0.45 ? 1 : 0);
        mask.push_back(c.a >= 0.5 ? 1 : 0);
    }
    return icns::OneBitPlanes(w, h, picture, mask);
}

// Pixels less than half opaque take index 0, since an index carries no alpha. With 4 bits the
// indexes are packed as nibbles.
Bytes Indexed(int w, int h, int bits)
{
    const ColorRegister *palette = bits == 4 ? Mac16Palette : Mac256Palette.data();
    Bytes indexes;
    for (const Rgba &c : Render(w, h))
        indexes.push_back(c.a < 0.5 ? 0 : Nearest(palette, 1 << bits, c));
    return bits == 4 ? icns::PackNibbles(indexes) : indexes;
}

Bytes Argb(int side)
{
    Bytes argb;
    for (const Rgba &c : Render(side, side))
        argb.insert(argb.end(), {Byte(c.a), Byte(c.r), Byte(c.g), Byte(c.b)});
    return argb;
}

// The same rendering as Argb makes for this side, so the mask matches the picture's alpha pixel by
// pixel.
Bytes Mask(int side)
{
    Bytes mask;
    for (const Rgba &c : Render(side, side))
        mask.push_back(Byte(c.a));
    return mask;
}

Bytes Jpeg2000(int side)
{
    return icns::EncodeJp2FromArgb(side, side, Argb(side));
}

void WriteFile(const std::string &path, const Bytes &bytes)
{
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char *>(bytes.data()), std::streamsize(bytes.size()));
}

}  // namespace

// The drawing as RGBA PNG files, DIRECTORY/drawing-SIDE.png, for other
// icns writers to start from.
static int WriteDrawings(const std::string &directory)
{
    for (int side : {16, 18, 32, 36, 48, 64, 128, 256, 512, 1024})
        WriteFile(directory + "/drawing-" + std::to_string(side) + ".png", icns::EncodePngFromArgb(side, side, Argb(side)));
    return 0;
}

int main(int argc, char **argv)
{
    if (argc == 3 && std::string(argv[1]) == "--png")
        return WriteDrawings(argv[2]);
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_sample OUTPUT.icns | make_sample --png DIRECTORY\n");
        return 2;
    }
    icns::Writer writer;
    // Elements are added in the catalogue's order, each 8-bit mask right after its 32-bit picture.
    writer.Element("ICN#", OneBit(32, 32)).Element("icl4", Indexed(32, 32, 4)).Element("icl8", Indexed(32, 32, 8));
    writer.Element("il32", icns::EncodeChannels(Argb(32), false)).Element("l8mk", Mask(32));
    writer.Element("ics#", OneBit(16, 16)).Element("ics4", Indexed(16, 16, 4)).Element("ics8", Indexed(16, 16, 8));
    writer.Element("is32", icns::EncodeChannels(Argb(16), false)).Element("s8mk", Mask(16));
    // The one size that is not square, which is why OneBit and Indexed take both sides.
    writer.Element("icm#", OneBit(16, 12)).Element("icm4", Indexed(16, 12, 4)).Element("icm8", Indexed(16, 12, 8));
    writer.Element("ich#", OneBit(48, 48)).Element("ich4", Indexed(48, 48, 4)).Element("ich8", Indexed(48, 48, 8));
    writer.Element("ih32", icns::EncodeChannels(Argb(48), false)).Element("h8mk", Mask(48));
    writer.Element("it32", icns::EncodeChannels(Argb(128), true)).Element("t8mk", Mask(128));
    // No mask elements here: these pictures carry their own alpha.
    writer.Element("ic08", Jpeg2000(256)).Element("ic09", Jpeg2000(512));
    const Bytes file = writer.Build();
    // WriteFile reports nothing, so the stream is kept here to let a failed open set the exit
    // code.
    std::ofstream out(argv[1], std::ios::binary);
    out.write(reinterpret_cast<const char *>(file.data()), std::streamsize(file.size()));
    return out ? 0 : 1;
}
