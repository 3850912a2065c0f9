// Run-length channels of the classic 32-bit kinds, with the 8-bit mask
// element of the same size as their alpha.
#include "class/class_base.h"
#include "class/decoders.h"
#include "class/element_directory.h"
#include "class/io_failure.h"
#include "class/picture_sink.h"
#include "codecs/channels.h"

// The picture's 8-bit mask element, with the file at its payload, checked
// as far as its header and the file's size tell, so that a header-only
// load refuses what a whole one would: 2009 when the file has none, a mask
// shorter than the picture refused, and so is a search that failed on the
// way.
static ULONG FindMask(Class *cl, ElementInfo *info, ULONG pixelCount, EmblemElement *element)
{
    const ULONG maskType = MaskTypeFor(info->ei_Type);
    ULONG result = maskType ? FindMaskElement(info->ei_Walk, maskType, info->ei_Family, element) : DTERROR_NOT_AVAILABLE;
    if (result == 0 && element->ee_Length - 8 < pixelCount)
        result = InvalidData(info, EMBLEMIC_MaskShort);
    if (result != 0)
        return result;
    const QUAD size = WalkFileSize(info->ei_Walk);
    if (size == -1)
        return IoFailure(BaseOf(cl)->IDOS);
    return element->ee_Offset + 8 + QUAD(pixelCount) > size ? ULONG(DTERROR_NOT_ENOUGH_DATA) : 0;
}

// Lays the mask element's pixelCount bytes over the alpha bytes; a file
// without the mask element leaves them opaque.
static ULONG ApplyMask(Class *cl, BPTR fh, ElementInfo *info, UBYTE *pixels, ULONG pixelCount)
{
    ClassBase *base = BaseOf(cl);
    DOSIFace *IDOS = base->IDOS;
    ExecIFace *IExec = base->IExec;

    UBYTE *mask = static_cast<UBYTE *>(IExec->AllocVec(pixelCount, MEMF_SHARED));
    if (!mask)
        return ERROR_NO_FREE_STORE;

    EmblemElement element;
    ULONG result = FindMask(cl, info, pixelCount, &element);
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

static ULONG FillFromChannels(Class *cl, BPTR fh, ElementInfo *info, UBYTE *pixels, ULONG pixelCount)
{
    if (UnpackChannels(info->ei_Data, LONG(info->ei_DataLength), pixels, LONG(pixelCount)) != 0)
        return InvalidData(info, EMBLEMIC_ChannelsDamaged);
    ReleasePayload(cl, info);
    return ApplyMask(cl, fh, info, pixels, pixelCount);
}

ULONG DecodeRunLength(Class *cl, Object *o, BPTR fh, BitMapHeader *bmhd, ElementInfo *info)
{
    if (info->ei_HeaderOnly) {
        ULONG result = PrepareArgb(cl, o, bmhd, info, nullptr);
        EmblemElement mask;
        if (result == 0)
            result = FindMask(cl, info, ULONG(bmhd->bmh_Width) * bmhd->bmh_Height, &mask);
        return result == DTERROR_NOT_AVAILABLE ? 0 : result;
    }
    return DecodeIntoArgb(cl, o, fh, bmhd, info, nullptr, FillFromChannels, FillCoverage::MayLeaveGaps);
}
