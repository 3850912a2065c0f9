/*
 * Gives a picture object the fixed colour table for 2, 16 or 256 colours; another count leaves the
 * object untouched.
 */
#include "decoders/palettes.h"

#include "library/class_base.h"

static const ColorRegister *PaletteFor(ULONG count)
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

void SetPalette(Class *cl, Object *o, ULONG count)
{
    ClassBase *base = BaseOf(cl);
    const ColorRegister *palette = PaletteFor(count);
    if (!palette)
        return;

    // Set before the tables are fetched, since count entries are written into them below.
    base->IDataTypes->SetDTAttrs(o, nullptr, nullptr, PDTA_NumColors, count, TAG_DONE);

    ColorRegister *registers = nullptr;
    ULONG *cregs = nullptr;
    // GetDTAttrs returns how many attributes it filled in, so anything but 2 means a table pointer
    // is missing.
    if (base->IDataTypes->GetDTAttrs(o, PDTA_ColorRegisters, &registers, PDTA_CRegs, &cregs, TAG_DONE) != 2)
        return;

    base->IExec->CopyMem(palette, registers, count * sizeof(ColorRegister));
    // A red of 0x80 becomes 0x80808080.
    for (ULONG i = 0; i < count; i++) {
        // The level in all four bytes of the gun.
        *cregs++ = palette[i].red * 0x01010101u;
        *cregs++ = palette[i].green * 0x01010101u;
        *cregs++ = palette[i].blue * 0x01010101u;
    }
}
