// PNG payloads of the newer types (and of ic08/ic09 as today's writers make
// them): decoded by whatever PNG datatype the platform has, from memory,
// then read back as ARGB. The system links no PNG decoder of its own.
#include "class/class_base.h"
#include "class/decoders.h"
#include "class/picture_sink.h"
#include "format/big_endian.h"
#include "format/payload_format.h"

// Signature, then the IHDR chunk: length, "IHDR", width, height.
static const ULONG HeaderBytes = 24;

// The size the PNG claims must be the element's before anything is made,
// so that a small file claiming a huge picture costs nothing.
ULONG CheckPngPayload(ElementInfo *info)
{
    const UBYTE *ihdr = info->ei_Data + sizeof PngSignature;
    if (info->ei_DataLength < HeaderBytes || ReadBigEndian32(ihdr + 4) != MAKE_ID('I', 'H', 'D', 'R'))
        return InvalidData(info, EMBLEMIC_PngHeader);
    const ULONG width = ReadBigEndian32(ihdr + 8), height = ReadBigEndian32(ihdr + 12);
    if (!PayloadSizeAllowed(info, width, height))
        return InvalidData(info, EMBLEMIC_PngHeader);
    // A payload of its own size makes a picture of that size.
    info->ei_Width = UWORD(width);
    info->ei_Height = UWORD(height);
    return 0;
}

ULONG FillFromPng(Class *cl, BPTR, ElementInfo *info, UBYTE *pixels, ULONG)
{
    if (ULONG refused = CheckPngPayload(info))
        return refused;

    ClassBase *base = BaseOf(cl);
    DataTypesIFace *IDataTypes = base->IDataTypes;
    Object *png = IDataTypes->NewDTObject(nullptr, DTA_SourceType, DTST_MEMORY, DTA_SourceAddress, info->ei_Data,
                                          DTA_SourceSize, info->ei_DataLength, DTA_GroupID, GID_PICTURE,
                                          PDTA_DestMode, PMODE_V43, TAG_DONE);
    if (!png) {
        const ULONG code = ULONG(base->IDOS->IoErr());
        // No datatype knows PNG: as JPEG 2000 without its codec.
        if (code == DTERROR_UNKNOWN_DATATYPE)
            return DTERROR_UNKNOWN_COMPRESSION;
        if (code == 0 || code == DTERROR_INVALID_DATA)
            return InvalidData(info, EMBLEMIC_PngUndecodable);
        return code;
    }

    BitMapHeader *header = nullptr;
    IDataTypes->GetDTAttrs(png, PDTA_BitMapHeader, &header, TAG_DONE);
    bool read = false;
    if (header && header->bmh_Width == info->ei_Width && header->bmh_Height == info->ei_Height) {
        pdtBlitPixelArray message = {PDTM_READPIXELARRAY, pixels, PBPAFMT_ARGB, ULONG(info->ei_Width) * 4, 0, 0,
                                     info->ei_Width, info->ei_Height};
        read = base->IIntuition->IDoMethod(png, &message) != 0;
    }
    IDataTypes->DisposeDTObject(png);
    return read ? 0u : InvalidData(info, EMBLEMIC_PngUndecodable);
}

ULONG DecodePng(Class *cl, Object *o, BPTR fh, BitMapHeader *bmhd, ElementInfo *info)
{
    return DecodeIntoArgb(cl, o, fh, bmhd, info, CheckPngPayload, FillFromPng, FillCoverage::EveryPixel);
}
