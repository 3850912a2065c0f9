// 32-bit elements: run-length channels with an 8-bit mask element of the
// same size, or, from 256 x 256 up, a JPEG 2000 image carrying its alpha;
// in the newer types "ARGB" and four run-length planes, alpha first, or a
// PNG or JPEG 2000 image.
#include "container/directory.h"
#include "container/io_failure.h"
#include "decoders/decoders.h"
#include "decoders/object_attributes.h"
#include "decoders/payload_format.h"
#include "library/class_base.h"

// Lays the mask element's pixelCount bytes over the alpha bytes; a file
// without the mask element leaves them opaque, a mask shorter than the
// picture is refused, and so is a search that failed on the way.
static ULONG ApplyMask(Class *cl, BPTR fh, ElementInfo *info, UBYTE *pixels, ULONG pixelCount)
{
    ClassBase *base = BaseOf(cl);
    DOSIFace *IDOS = base->IDOS;
    ExecIFace *IExec = base->IExec;

    UBYTE *mask = static_cast<UBYTE *>(IExec->AllocVec(pixelCount, MEMF_SHARED));
    if (!mask)
        return ERROR_NO_FREE_STORE;

    const ULONG maskType = MaskTypeFor(info->ei_Type);
    EmblemElement element;
    ULONG result = maskType ? FindMaskElement(info->ei_Walk, maskType, &element) : DTERROR_NOT_AVAILABLE;
    if (result == 0 && element.ee_Length - 8 < pixelCount)
        result = DTERROR_INVALID_DATA;
    if (result == 0) {
        LONG got = IDOS->Read(fh, mask, LONG(pixelCount));
        if (ULONG(got) != pixelCount) {
            result = got == -1 ? IoFailure(IDOS) : DTERROR_NOT_ENOUGH_DATA;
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

    ULONG result = PreparePixelArray(cl, o, width, height);
    if (result != 0)
        return result;

    // What the payload's own header claims is checked before anything is
    // made for it.
    const ULONG format = PayloadFormatOf(info, width, height);
    if (format == EMBLEMPF_Png || format == EMBLEMPF_Jpeg2000) {
        result = format == EMBLEMPF_Png ? CheckPngPayload(info) : CheckJpeg2000Payload(info);
        if (result != 0)
            return result;
    }

    // Cleared, so that pixels a short channel stream never reaches are black.
    UBYTE *pixels = static_cast<UBYTE *>(IExec->AllocVec(pixelCount * 4, MEMF_SHARED | MEMF_CLEAR));
    if (!pixels)
        return ERROR_NO_FREE_STORE;

    if (result == 0) {
        switch (format) {
        case EMBLEMPF_RunLength:
            result = UnpackChannels(info->ei_Data, LONG(info->ei_DataLength), pixels, LONG(pixelCount));
            if (result == 0) {
                // Freed before the mask search reuses the record.
                IExec->FreeVec(info->ei_Data);
                info->ei_Data = nullptr;
                result = ApplyMask(cl, fh, info, pixels, pixelCount);
            }
            break;
        case EMBLEMPF_Argb: {
            // Every plane whole: a short payload is a damaged one here.
            LONG missing;
            result = UnpackPlanes(info->ei_Data + sizeof ArgbTag, LONG(info->ei_DataLength - sizeof ArgbTag), pixels,
                                  LONG(pixelCount), 4, &missing);
            if (result == 0 && missing != 0)
                result = DTERROR_INVALID_DATA;
            break;
        }
        case EMBLEMPF_Jpeg2000:
            result = DecodeJpeg2000(info, pixels);
            break;
        case EMBLEMPF_Png:
            result = DecodePng(cl, info, pixels);
            break;
        default:
            result = DTERROR_INVALID_DATA;
            break;
        }
    }

    if (result == 0) {
        pdtBlitPixelArray blit = {DTM_WRITEPIXELARRAY, pixels, PBPAFMT_ARGB, width * 4, 0, 0, width, height};
        base->IIntuition->IDoSuperMethod(cl, o, &blit);
    }
    IExec->FreeVec(pixels);
    return result;
}
