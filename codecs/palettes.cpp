#include "codecs/palettes.h"

const ColorRegister *PaletteOf(ULONG count)
{
    switch (count) {
    case 2:
        return MonoPalette;
    case 16:
        return Mac16Palette;
    case 256:
        return Mac256Palette.data();
    default:
        return nullptr;
    }
}
