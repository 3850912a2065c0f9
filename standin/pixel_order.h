// RGBA and ARGB, the two orders of a pixel's bytes the stand-in converts
// between, two pixels a word at a time.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

namespace standin {

// Every pixel's four bytes moved one place: alpha from last to first
// (RGBA to ARGB) or from first to last. from and to may be the same.
inline void MoveAlpha(const uint8_t *from, uint8_t *to, size_t pixels, bool toFront)
{
    // In memory order: the bytes of a pair of pixels move one place right
    // (toFront) or left, the byte that falls off each pixel going round to
    // its other end; which shifts those are depends on how words are held.
    const bool little = std::endian::native == std::endian::little;
    const bool up = little == toFront;  // toward the word's high bits
    size_t i = 0;
    for (; i + 2 <= pixels; i += 2) {
        uint64_t word;
        std::memcpy(&word, from + 4 * i, 8);
        word = up ? ((word << 8) & 0xFFFFFF00FFFFFF00u) | ((word >> 24) & 0x000000FF000000FFu)
                  : ((word >> 8) & 0x00FFFFFF00FFFFFFu) | ((word << 24) & 0xFF000000FF000000u);
        std::memcpy(to + 4 * i, &word, 8);
    }
    for (; i < pixels; i++) {
        uint32_t pixel;
        std::memcpy(&pixel, from + 4 * i, 4);
        pixel = up ? std::rotl(pixel, 8) : std::rotr(pixel, 8);
        std::memcpy(to + 4 * i, &pixel, 4);
    }
}

}  // namespace standin
