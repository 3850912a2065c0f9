// 4- and 8-bit elements: one colour index per pixel (two per byte for 4-bit,
// the left pixel in the high nibble), masked by the one-bit element of the
// same size, whose second plane is the mask.
#include "class/class_base.h"
#include "class/decoders.h"
#include "class/element_directory.h"
#include "class/io_failure.h"
#include "class/picture_sink.h"
#include "codecs/indexes.h"

static ULONG ReadMaskPlane(Class *cl, Object *o, BPTR fh, BitMapHeader *bmhd, ElementInfo *info)
{
    ClassBase *base = BaseOf(cl);
    DOSIFace *IDOS = base->IDOS;
    GraphicsIFace *IGraphics = base->IGraphics;
    const ULONG width = bmhd->bmh_Width;
    const ULONG height = bmhd->bmh_Height;

    const ULONG partner = MaskTypeFor(info->ei_Type);
    if (!partner)
        return 0;
    EmblemElement element;
    const ULONG found = FindMaskElement(info->ei_Walk, partner, info->ei_Family, &element);
    // Complete without a mask when the file has no partner, or a damaged
    // element hides it; a read or seek that failed fails the picture.
    if (found == DTERROR_NOT_AVAILABLE || found == DTERROR_INVALID_DATA)
        return 0;
    if (found != 0)
        return found;

    // The mask plane follows the picture plane inside the partner's own payload.
    const ULONG planeSize = width * height / 8;
    if (element.ee_Length - 8 < 2 * planeSize)
        return InvalidData(info, EMBLEMIC_PartnerShort);
    const QUAD size = WalkFileSize(info->ei_Walk);
    if (size == -1)
        return IoFailure(IDOS);
    if (element.ee_Offset + 8 + 2 * QUAD(planeSize) > size)
        return DTERROR_NOT_ENOUGH_DATA;
    if (info->ei_HeaderOnly) {
        bmhd->bmh_Masking = mskHasMask;
        return 0;
    }
    if (!IDOS->ChangeFilePosition(fh, planeSize, OFFSET_CURRENT))
        return IoFailure(IDOS);
    PLANEPTR mask = IGraphics->AllocRaster(width, height);
    if (!mask)
        return ERROR_NO_FREE_STORE;
    LONG got = IDOS->Read(fh, mask, LONG(planeSize));
    if (ULONG(got) != planeSize) {
        IGraphics->FreeRaster(mask, width, height);
        return got == -1 ? IoFailure(IDOS) : DTERROR_NOT_ENOUGH_DATA;
    }
    base->IDataTypes->SetDTAttrs(o, nullptr, nullptr, PDTA_MaskPlane, mask, TAG_DONE);
    bmhd->bmh_Masking = mskHasMask;
    return 0;
}

ULONG DecodeIndexed(Class *cl, Object *o, BPTR fh, BitMapHeader *bmhd, ElementInfo *info)
{
    ClassBase *base = BaseOf(cl);
    ExecIFace *IExec = base->IExec;
    const ULONG width = bmhd->bmh_Width;
    const ULONG height = bmhd->bmh_Height;
    const ULONG pixels = width * height;
    const ULONG bits = info->ei_Depth;

    if (info->ei_DataLength != bits * pixels / 8)
        return InvalidData(info, EMBLEMIC_IndexedLength);

    if (ULONG refused = PreparePixelArray(cl, o, width, height))
        return refused;
    if (info->ei_HeaderOnly) {
        SetPalette(cl, o, 1u << bits);
        return ReadMaskPlane(cl, o, fh, bmhd, info);
    }

    // An 8-bit payload is the index array itself.
    UBYTE *indexes = info->ei_Data;
    if (bits == 4) {
        indexes = static_cast<UBYTE *>(IExec->AllocVec(pixels, MEMF_ANY));
        if (!indexes)
            return ERROR_NO_FREE_STORE;
        ExpandNibbles(info->ei_Data, info->ei_DataLength, indexes);
    }

    pdtBlitPixelArray blit = {DTM_WRITEPIXELARRAY, indexes, PBPAFMT_LUT8, width, 0, 0, width, height};
    base->IIntuition->IDoSuperMethodA(cl, o, &blit);
    if (bits == 4)
        IExec->FreeVec(indexes);

    SetPalette(cl, o, 1u << bits);

    ReleasePayload(cl, info);
    return ReadMaskPlane(cl, o, fh, bmhd, info);
}
