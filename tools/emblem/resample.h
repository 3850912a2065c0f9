// Scaling an 8-bit RGBA picture with a Lanczos-3 filter in premultiplied
// alpha, so that the colour of transparent pixels never bleeds into the
// edge of the drawing. Done in the same fixed-point steps as Pillow's
// LANCZOS (coefficients of 22 fractional bits, the horizontal pass first,
// each pass rounded to 8 bits), so that both make the same icons.
#pragma once

#include <cstdint>
#include <vector>

namespace emblem {

std::vector<uint8_t> ResizeRgba(const std::vector<uint8_t> &rgba, uint32_t width, uint32_t height, uint32_t toWidth,
                                uint32_t toHeight);

}  // namespace emblem
