// Pictures for the benchmarks: flat art, photo-like gradients and noise,
// several of each so that a round never repeats one input.
#pragma once

#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "tests/support/icns_writer.h"

namespace bench {

enum class Style { Flat, Photo, Noise };

inline const char *NameOf(Style style)
{
    return style == Style::Flat ? "flat" : style == Style::Photo ? "photo" : "noise";
}

inline icns::Bytes Draw(int side, Style style, unsigned seed)
{
    std::mt19937 random(seed);
    icns::Bytes argb(size_t(side) * side * 4);
    const double phase = random() % 100 / 10.0;
    for (int y = 0; y < side; y++)
        for (int x = 0; x < side; x++) {
            uint8_t *p = &argb[(size_t(y) * side + x) * 4];
            p[0] = 0xFF;
            for (int c = 1; c < 4; c++) {
                switch (style) {
                case Style::Flat:  // a few bands of one colour
                    p[c] = uint8_t(((x * 4 / side) * 60 + (y * 3 / side) * 40 + c * 30 + seed) & 0xE0);
                    break;
                case Style::Photo:  // smooth shading with a little grain
                    p[c] = uint8_t(127 + 100 * std::sin((x + c * 7) / 9.0 + phase) * std::cos(y / 13.0) + random() % 6);
                    break;
                case Style::Noise:
                    p[c] = uint8_t(random());
                    break;
                }
            }
        }
    return argb;
}

inline const int Rotation = 8;

}  // namespace bench
