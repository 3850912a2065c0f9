// PNG payloads of the newer types (and of ic08/ic09 as today's writers make
// them): decoded by whatever PNG datatype the platform has, from memory,
// then read back as ARGB. The system links no PNG decoder of its own.
#include "class/class_base.h"
#include "class/decoders.h"
#include "class/picture_sink.h"
#include "format/payload_format.h"
#include "format/png_layout.h"

// The size the PNG claims must be the element's before anything is made,
// so that a small file claiming a huge picture costs nothing.
static ULONG CheckPngPayload(ElementInfo *info)
{
    ULONG width = 0, height = 0;
    if (!ReadClaimedPngSize(info->ei_Data, info->ei_DataLength, &width, &height))
        return InvalidData(info, EMBLEMIC_PngHeader);
    if (!PayloadSizeAllowed(info, width, height))
        return InvalidData(info, EMBLEMIC_PngHeader);
    // A payload of its own size makes a picture of that size.
    info->ei_Width = UWORD(width);
    info->ei_Height = UWORD(height);
    return 0;
}

// The payload decoded by the platform's PNG datatype into an object of its
// own; NULL with the result when it could not be.
static Object *DecodeByDataType(Class *cl, ElementInfo *info, ULONG *result)
{
    ClassBase *base = BaseOf(cl);
    Object *png = base->IDataTypes->NewDTObject(nullptr, DTA_SourceType, DTST_MEMORY, DTA_SourceAddress, info->ei_Data,
                                                DTA_SourceSize, info->ei_DataLength, DTA_GroupID, GID_PICTURE,
                                                PDTA_DestMode, PMODE_V43, TAG_DONE);
    if (png)
        return png;
    const ULONG code = ULONG(base->IDOS->IoErr());
    // No datatype knows PNG: as JPEG 2000 without its codec.
    if (code == DTERROR_UNKNOWN_DATATYPE)
        *result = DTERROR_UNKNOWN_COMPRESSION;
    else if (code == 0 || code == DTERROR_INVALID_DATA)
        *result = InvalidData(info, EMBLEMIC_PngUndecodable);
    else
        *result = code;
    return nullptr;
}

// Rows copied from the PNG object to the picture at a time: enough that a
// copy costs little beside the call, few enough to stay in the cache.
static const ULONG StripBytes = 64 * 1024;

// The PNG object's pixels, once they are of the element's size, copied to
// the picture a strip of rows at a time through a buffer of that strip:
// the PNG object's pixels and the picture's are the only two of their size.
static ULONG CopyPixels(Class *cl, Object *o, Object *png, ElementInfo *info)
{
    ClassBase *base = BaseOf(cl);
    BitMapHeader *header = nullptr;
    base->IDataTypes->GetDTAttrs(png, PDTA_BitMapHeader, &header, TAG_DONE);
    if (!header || header->bmh_Width != info->ei_Width || header->bmh_Height != info->ei_Height)
        return InvalidData(info, EMBLEMIC_PngUndecodable);
    const ULONG width = info->ei_Width, height = info->ei_Height;
    const ULONG rowBytes = width * 4;
    const ULONG rows = StripBytes / rowBytes ? StripBytes / rowBytes : 1;
    UBYTE *strip = static_cast<UBYTE *>(base->IExec->AllocVec((rows < height ? rows : height) * rowBytes, MEMF_SHARED));
    if (!strip)
        return ERROR_NO_FREE_STORE;
    ULONG result = 0;
    for (ULONG top = 0; top < height && result == 0; top += rows) {
        const ULONG count = height - top < rows ? height - top : rows;
        pdtBlitPixelArray read = {PDTM_READPIXELARRAY, strip, PBPAFMT_ARGB, rowBytes, 0, top, width, count};
        if (!base->IIntuition->IDoMethodA(png, &read))
            result = InvalidData(info, EMBLEMIC_PngUndecodable);
        pdtBlitPixelArray write = {DTM_WRITEPIXELARRAY, strip, PBPAFMT_ARGB, rowBytes, 0, top, width, count};
        if (result == 0 && !base->IIntuition->IDoSuperMethodA(cl, o, &write))
            result = ERROR_NO_FREE_STORE;
    }
    base->IExec->FreeVec(strip);
    return result;
}

// The payload goes once the PNG object holds its pixels, unless it is kept
// for a write: the PNG object's pixels and the picture's are the only two
// blocks of a picture's size.
ULONG DecodePng(Class *cl, Object *o, BPTR, BitMapHeader *bmhd, ElementInfo *info)
{
    ULONG result = PrepareArgb(cl, o, bmhd, info, CheckPngPayload);
    if (result != 0 || info->ei_HeaderOnly)
        return result;
    Object *png = DecodeByDataType(cl, info, &result);
    if (!png)
        return result;
    ReleasePayload(cl, info);
    result = CopyPixels(cl, o, png, info);
    BaseOf(cl)->IDataTypes->DisposeDTObject(png);
    return result;
}
