// The classic Mac OS system palettes.
#pragma once

#include <array>

#include "host/datatypes.h"

inline constexpr ColorRegister MonoPalette[2] = {{0xFF, 0xFF, 0xFF}, {0x00, 0x00, 0x00}};

inline constexpr ColorRegister Mac16Palette[16] = {
    {0xFF, 0xFF, 0xFF}, {0xFC, 0xF3, 0x05}, {0xFF, 0x64, 0x02}, {0xDD, 0x08, 0x06},
    {0xF2, 0x08, 0x84}, {0x46, 0x00, 0xA5}, {0x00, 0x00, 0xD4}, {0x02, 0xAB, 0xEA},
    {0x1F, 0xB7, 0x14}, {0x00, 0x64, 0x11}, {0x56, 0x2C, 0x05}, {0x90, 0x71, 0x3A},
    {0xC0, 0xC0, 0xC0}, {0x80, 0x80, 0x80}, {0x40, 0x40, 0x40}, {0x00, 0x00, 0x00},
};

// The 6x6x6 cube without its black corner, red, green, blue and grey ramps,
// then black.
constexpr std::array<ColorRegister, 256> MakeMac256Palette()
{
    constexpr UBYTE cube[6] = {0xFF, 0xCC, 0x99, 0x66, 0x33, 0x00};
    constexpr UBYTE ramp[10] = {0xEE, 0xDD, 0xBB, 0xAA, 0x88, 0x77, 0x55, 0x44, 0x22, 0x11};
    std::array<ColorRegister, 256> palette{};
    int i = 0;
    for (int r = 0; r < 6; r++)
        for (int g = 0; g < 6; g++)
            for (int b = 0; b < 6; b++)
                if (i < 215)
                    palette[i++] = {cube[r], cube[g], cube[b]};
    for (UBYTE level : ramp)
        palette[i++] = {level, 0, 0};
    for (UBYTE level : ramp)
        palette[i++] = {0, level, 0};
    for (UBYTE level : ramp)
        palette[i++] = {0, 0, level};
    for (UBYTE level : ramp)
        palette[i++] = {level, level, level};
    palette[i] = {0, 0, 0};
    return palette;
}

inline constexpr std::array<ColorRegister, 256> Mac256Palette = MakeMac256Palette();

constexpr bool PaletteEntryIs(int index, ULONG rgb)
{
    const ColorRegister &c = Mac256Palette[index];
    return c.red == UBYTE(rgb >> 16) && c.green == UBYTE(rgb >> 8) && c.blue == UBYTE(rgb);
}
static_assert(PaletteEntryIs(0, 0xFFFFFF) && PaletteEntryIs(1, 0xFFFFCC) && PaletteEntryIs(5, 0xFFFF00) &&
              PaletteEntryIs(6, 0xFFCCFF) && PaletteEntryIs(35, 0xFF0000) && PaletteEntryIs(36, 0xCCFFFF) &&
              PaletteEntryIs(214, 0x000033) && PaletteEntryIs(215, 0xEE0000) && PaletteEntryIs(224, 0x110000) &&
              PaletteEntryIs(225, 0x00EE00) && PaletteEntryIs(235, 0x0000EE) && PaletteEntryIs(245, 0xEEEEEE) &&
              PaletteEntryIs(254, 0x111111) && PaletteEntryIs(255, 0x000000));

// The palette of 2, 16 or 256 colours; NULL for any other count.
const ColorRegister *PaletteOf(ULONG count);
