// 32-bit elements: run-length channels with an 8-bit mask element of the
// same size, or, from 256 x 256 up, a JPEG 2000 image carrying its alpha.
#include "container/scan.h"
#include "decoders/decoders.h"
#include "decoders/object_attributes.h"
#include "library/class_base.h"

static const ULONG JpegMinimumSide = 256;

// Lays the mask element's pixelCount bytes over the alpha bytes; no mask
// element leaves them opaque, a mask shorter than the picture is refused.
static ULONG ApplyMask(Class *cl, BPTR fh, ElementInfo *info, UBYTE *pixels, ULONG pixelCount)
{
    ClassBase *base = BaseOf(cl);
    DOSIFace *IDOS = base->IDOS;
    ExecIFace *IExec = base->IExec;

    UBYTE *mask = static_cast<UBYTE *>(IExec->AllocVec(pixelCount, MEMF_SHARED));
    if (!mask)
        return ERROR_NO_FREE_STORE;

    const ULONG maskType = MaskTypeFor(info->ei_Type);
    ElementHeader header;
    ULONG result = maskType ? ScanElements(cl, fh, &header, info, maskType, 0, nullptr) : DTERROR_NOT_AVAILABLE;
    if (result == 0 && header.eh_Length - 8 < pixelCount)
        result = DTERROR_INVALID_DATA;
    if (result == 0) {
        LONG got = IDOS->Read(fh, mask, LONG(pixelCount));
        if (ULONG(got) != pixelCount) {
            result = got == -1 ? ULONG(IDOS->IoErr()) : DTERROR_NOT_ENOUGH_DATA;
        } else {
            for (ULONG i = 0; i < pixelCount; i++)
                pixels[4 * i] = mask[i];
        }
    } else if (result == DTERROR_NOT_AVAILABLE) {
        result = 0;
    }
    IExec->FreeVec(mask);
    return result;
}

ULONG DecodeTrueColourIcon(Class *cl, Object *o, BPTR fh, BitMapHeader *bmhd, ElementInfo *info)
{
    ClassBase *base = BaseOf(cl);
    ExecIFace *IExec = base->IExec;
    const ULONG width = bmhd->bmh_Width;
    const ULONG height = bmhd->bmh_Height;
    const ULONG pixelCount = width * height;

    // Cleared, so that pixels a short channel stream never reaches are black.
    UBYTE *pixels = static_cast<UBYTE *>(IExec->AllocVec(pixelCount * 4, MEMF_SHARED | MEMF_CLEAR));
    if (!pixels)
        return ERROR_NO_FREE_STORE;

    ULONG result = PreparePixelArray(cl, o, width, height);

    if (result == 0) {
        if (width >= JpegMinimumSide && height >= JpegMinimumSide) {
            result = DecodeJpeg2000(info, pixels);
        } else {
            result = UnpackChannels(info->ei_Data, LONG(info->ei_DataLength), pixels, LONG(pixelCount));
            if (result == 0) {
                // Freed before the mask search reuses the record.
                IExec->FreeVec(info->ei_Data);
                info->ei_Data = nullptr;
                result = ApplyMask(cl, fh, info, pixels, pixelCount);
            }
        }
    }

    if (result == 0) {
        pdtBlitPixelArray blit = {DTM_WRITEPIXELARRAY, pixels, PBPAFMT_ARGB, width * 4, 0, 0, width, height};
        base->IIntuition->IDoSuperMethod(cl, o, &blit);
    }
    IExec->FreeVec(pixels);
    return result;
}
