// One-bit elements: the picture plane, then its mask plane, each of height
// rows of (width + 7) / 8 bytes, the leftmost pixel in the high bit.
#include "class/class_base.h"
#include "class/decoders.h"
#include "class/picture_sink.h"

ULONG DecodeOneBit(Class *cl, Object *o, BPTR, BitMapHeader *bmhd, ElementInfo *info)
{
    ClassBase *base = BaseOf(cl);
    GraphicsIFace *IGraphics = base->IGraphics;
    ExecIFace *IExec = base->IExec;

    const ULONG width = bmhd->bmh_Width;
    const ULONG height = bmhd->bmh_Height;
    const ULONG rowLength = (width + 7) / 8;
    if (info->ei_DataLength != 2 * height * rowLength)
        return InvalidData(info, EMBLEMIC_OneBitLength);
    if (info->ei_HeaderOnly) {
        bmhd->bmh_Masking = mskHasMask;
        SetPalette(cl, o, 2);
        return 0;
    }

    BitMap *bitmap = IGraphics->AllocBitMap(width, height, 1, 0, nullptr);
    PLANEPTR mask = IGraphics->AllocRaster(width, height);
    if (!bitmap || !mask) {
        IGraphics->FreeBitMap(bitmap);
        if (mask)
            IGraphics->FreeRaster(mask, width, height);
        return ERROR_NO_FREE_STORE;
    }

    const UBYTE *source = info->ei_Data;
    UBYTE *row = bitmap->Planes[0];
    for (ULONG y = 0; y < height; y++, source += rowLength, row += bitmap->BytesPerRow)
        IExec->CopyMem(source, row, rowLength);
    row = mask;
    for (ULONG y = 0; y < height; y++, source += rowLength, row += rowLength)
        IExec->CopyMem(source, row, rowLength);

    // The object owns the bitmap and mask from this call on, refused or not.
    LONG errorLevel = 0;
    LONG errorNumber = 0;
    base->IDataTypes->SetDTAttrs(o, nullptr, nullptr, DTA_NominalHoriz, width, DTA_NominalVert, height, PDTA_BitMap, bitmap,
                                 PDTA_MaskPlane, mask, DTA_ErrorLevel, &errorLevel, DTA_ErrorNumber, &errorNumber,
                                 TAG_DONE);
    if (ULONG refused = RefusalResult(errorLevel, errorNumber))
        return refused;
    bmhd->bmh_Masking = mskHasMask;
    SetPalette(cl, o, 2);
    return 0;
}
