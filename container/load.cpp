#include "container/load.h"

#include "container/big_endian.h"
#include "container/scan.h"
#include "decoders/decoders.h"
#include "decoders/payload_format.h"
#include "library/class_base.h"

namespace {

struct DecoderChoice {
    UBYTE dc_Depth;       // ei_Depth of the element
    UBYTE dc_PictureDepth;  // bmh_Depth the decoder sees
    UBYTE dc_Masking;     // bmh_Masking set before the call, mskNone for untouched
    ElementDecoder dc_Decoder;
};

const DecoderChoice DecoderByDepth[] = {
    {1, 1, mskNone, DecodeMonoIcon},
    {4, 8, mskNone, DecodeIndexedIcon},
    {8, 8, mskNone, DecodeIndexedIcon},
    {32, 32, mskHasAlpha, DecodeTrueColourIcon},
};

const DecoderChoice *ChooseDecoder(UBYTE depth)
{
    for (const DecoderChoice &choice : DecoderByDepth)
        if (choice.dc_Depth == depth)
            return &choice;
    return nullptr;
}

// The length field is untrusted: a payload that cannot be in the file is
// refused before its buffer is allocated.
ULONG CheckPayloadFits(DOSIFace *IDOS, BPTR fh, ULONG length)
{
    const QUAD size = IDOS->GetFileSize(fh);
    const QUAD position = size == -1 ? -1 : IDOS->GetFilePosition(fh);
    if (position == -1)
        return ULONG(IDOS->IoErr());
    if (position > size || QUAD(length) > size - position)
        return DTERROR_NOT_ENOUGH_DATA;
    return 0;
}

}  // namespace

ULONG ReadContainer(Class *cl, Object *o, BPTR fh, BitMapHeader *bmhd, ULONG pictureIndex, ULONG *count)
{
    ClassBase *base = BaseOf(cl);
    DOSIFace *IDOS = base->IDOS;
    ExecIFace *IExec = base->IExec;
    DataTypesIFace *IDataTypes = base->IDataTypes;

    UBYTE fileHeader[sizeof(IconFileHeader)];
    LONG got = IDOS->Read(fh, fileHeader, sizeof fileHeader);
    if (got == -1)
        return IDOS->IoErr();
    if (got != sizeof fileHeader)
        return DTERROR_NOT_ENOUGH_DATA;
    if (ReadBigEndian32(fileHeader) != IconFileMagic)
        return ERROR_OBJECT_WRONG_TYPE;

    ElementHeader header;
    ElementInfo info;
    ULONG result;
    if (count) {
        result = ScanElements(cl, fh, &header, &info, 0, 0, count);
        if (result != 0)
            return result;
        if (pictureIndex >= *count)
            return DTERROR_NOT_AVAILABLE;
    }
    result = ScanElements(cl, fh, &header, &info, 0, pictureIndex, nullptr);
    if (result != 0)
        return result;

    bmhd->bmh_Width = info.ei_Width;
    bmhd->bmh_Height = info.ei_Height;
    bmhd->bmh_Depth = UBYTE(info.ei_Depth);

    info.ei_DataLength = header.eh_Length - 8;
    result = CheckPayloadFits(IDOS, fh, info.ei_DataLength);
    if (result != 0)
        return result;
    info.ei_Data = static_cast<UBYTE *>(IExec->AllocVec(info.ei_DataLength, MEMF_SHARED));
    if (!info.ei_Data) {
        result = ERROR_NO_FREE_STORE;
    } else {
        got = IDOS->Read(fh, info.ei_Data, LONG(info.ei_DataLength));
        if (ULONG(got) != info.ei_DataLength) {
            result = got == -1 ? ULONG(IDOS->IoErr()) : DTERROR_NOT_ENOUGH_DATA;
        } else if (const DecoderChoice *choice = ChooseDecoder(bmhd->bmh_Depth)) {
            IDataTypes->SetDTAttrs(o, nullptr, nullptr, EMBLEMA_ElementType, header.eh_Type, EMBLEMA_PayloadFormat,
                                   PayloadFormatOf(&info, bmhd->bmh_Width, bmhd->bmh_Height), TAG_DONE);
            bmhd->bmh_Depth = choice->dc_PictureDepth;
            if (choice->dc_Masking != mskNone)
                bmhd->bmh_Masking = choice->dc_Masking;
            result = choice->dc_Decoder(cl, o, fh, bmhd, &info);
        } else {
            result = DTERROR_UNKNOWN_COMPRESSION;
        }
    }
    IExec->FreeVec(info.ei_Data);
    return result;
}

ULONG LoadObject(Class *cl, Object *o, TagItem *attrs)
{
    ClassBase *base = BaseOf(cl);
    UtilityIFace *IUtility = base->IUtility;
    DataTypesIFace *IDataTypes = base->IDataTypes;

    auto name = reinterpret_cast<CONST_STRPTR>(IUtility->GetTagData(DTA_Name, 0, attrs));
    if (!name)
        name = "Untitled";
    auto pictureIndex = ULONG(IUtility->GetTagData(PDTA_WhichPicture, 0, attrs));
    auto count = reinterpret_cast<ULONG *>(IUtility->GetTagData(PDTA_GetNumPictures, 0, attrs));

    BitMapHeader *bmhd = nullptr;
    BPTR fh = BNULL;
    IPTR sourceType = 0;
    IDataTypes->GetDTAttrs(o, PDTA_BitMapHeader, &bmhd, DTA_Handle, &fh, DTA_SourceType, &sourceType, TAG_DONE);

    if (sourceType != DTST_FILE)
        return ERROR_NOT_IMPLEMENTED;
    if (!bmhd || fh == BNULL)
        return ERROR_REQUIRED_ARG_MISSING;

    ULONG result = ReadContainer(cl, o, fh, bmhd, pictureIndex, count);
    if (result != 0)
        return result;

    IDataTypes->SetDTAttrs(o, nullptr, nullptr, DTA_ObjName, base->IDOS->FilePart(name), TAG_DONE);
    return 0;
}
