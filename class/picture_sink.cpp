#include "class/picture_sink.h"

#include "class/class_base.h"
#include "codecs/palettes.h"

ULONG RefusalResult(LONG errorLevel, LONG errorNumber)
{
    if (errorLevel == 0)
        return 0;
    return errorNumber != 0 ? ULONG(errorNumber) : ERROR_NO_FREE_STORE;
}

void ReleasePayload(Class *cl, ElementInfo *info)
{
    if (info->ei_KeepData)
        return;
    BaseOf(cl)->IExec->FreeVec(info->ei_Data);
    info->ei_Data = nullptr;
}

ULONG PreparePixelArray(Class *cl, Object *o, ULONG width, ULONG height)
{
    LONG errorLevel = 0;
    LONG errorNumber = 0;
    BaseOf(cl)->IDataTypes->SetDTAttrs(o, nullptr, nullptr, DTA_NominalHoriz, width, DTA_NominalVert, height,
                                       PDTA_SourceMode, PMODE_V43, DTA_ErrorLevel, &errorLevel, DTA_ErrorNumber,
                                       &errorNumber, TAG_DONE);
    return RefusalResult(errorLevel, errorNumber);
}

void SetPalette(Class *cl, Object *o, ULONG count)
{
    ClassBase *base = BaseOf(cl);
    const ColorRegister *palette = PaletteOf(count);
    if (!palette)
        return;

    base->IDataTypes->SetDTAttrs(o, nullptr, nullptr, PDTA_NumColors, count, TAG_DONE);

    ColorRegister *registers = nullptr;
    ULONG *cregs = nullptr;
    if (base->IDataTypes->GetDTAttrs(o, PDTA_ColorRegisters, &registers, PDTA_CRegs, &cregs, TAG_DONE) != 2)
        return;

    base->IExec->CopyMem(palette, registers, count * sizeof(ColorRegister));
    for (ULONG i = 0; i < count; i++) {
        // The level in all four bytes of the gun.
        *cregs++ = palette[i].red * 0x01010101u;
        *cregs++ = palette[i].green * 0x01010101u;
        *cregs++ = palette[i].blue * 0x01010101u;
    }
}

ULONG PrepareArgb(Class *cl, Object *o, BitMapHeader *bmhd, ElementInfo *info, ArgbCheck check)
{
    ULONG result = PreparePixelArray(cl, o, bmhd->bmh_Width, bmhd->bmh_Height);
    if (result == 0 && check)
        result = check(info);
    if (result != 0)
        return result;
    // A PNG or JPEG 2000 payload of its own size makes a picture of it.
    if (info->ei_Width != bmhd->bmh_Width || info->ei_Height != bmhd->bmh_Height) {
        bmhd->bmh_Width = info->ei_Width;
        bmhd->bmh_Height = info->ei_Height;
        result = PreparePixelArray(cl, o, bmhd->bmh_Width, bmhd->bmh_Height);
    }
    return result;
}

void WriteArgb(Class *cl, Object *o, UBYTE *pixels, ULONG width, ULONG height)
{
    pdtBlitPixelArray blit = {DTM_WRITEPIXELARRAY, pixels, PBPAFMT_ARGB, width * 4, 0, 0, width, height};
    BaseOf(cl)->IIntuition->IDoSuperMethodA(cl, o, &blit);
}

ULONG DecodeIntoArgb(Class *cl, Object *o, BPTR fh, BitMapHeader *bmhd, ElementInfo *info, ArgbCheck check,
                     ArgbFill fill, FillCoverage coverage)
{
    ExecIFace *IExec = BaseOf(cl)->IExec;
    ULONG result = PrepareArgb(cl, o, bmhd, info, check);
    if (result != 0 || info->ei_HeaderOnly)
        return result;
    const ULONG width = bmhd->bmh_Width;
    const ULONG height = bmhd->bmh_Height;

    // Cleared where a fill may leave pixels black, a short channel stream.
    const ULONG flags = coverage == FillCoverage::MayLeaveGaps ? MEMF_SHARED | MEMF_CLEAR : MEMF_SHARED;
    UBYTE *pixels = static_cast<UBYTE *>(IExec->AllocVec(width * height * 4, flags));
    if (!pixels)
        return ERROR_NO_FREE_STORE;
    result = fill(cl, fh, info, pixels, width * height);
    if (result == 0)
        WriteArgb(cl, o, pixels, width, height);
    IExec->FreeVec(pixels);
    return result;
}
