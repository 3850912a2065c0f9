#include "class/load.h"

#include "class/class_base.h"
#include "class/decoders.h"
#include "class/element_directory.h"
#include "class/io_failure.h"
#include "format/big_endian.h"
#include "format/payload_format.h"

namespace {

// One row for each payload format: the decoder, and what the bitmap header
// says of the picture it makes.
struct DecoderChoice {
    ULONG dc_Format;
    UBYTE dc_PictureDepth;  // bmh_Depth the decoder sees
    UBYTE dc_Masking;       // bmh_Masking set before the call, mskNone for untouched
    BOOL dc_HeaderInFirstBytes;  // a header-only load reads no more of the payload than FormatBytes
    ElementDecoder dc_Decoder;
};

const DecoderChoice DecoderByFormat[] = {
    {EMBLEMPF_OneBit, 1, mskNone, FALSE, DecodeOneBit},
    {EMBLEMPF_Indexed, 8, mskNone, FALSE, DecodeIndexed},
    {EMBLEMPF_RunLength, 32, mskHasAlpha, TRUE, DecodeRunLength},
    {EMBLEMPF_Argb, 32, mskHasAlpha, TRUE, DecodeArgb},
    {EMBLEMPF_Png, 32, mskHasAlpha, TRUE, DecodePng},
    {EMBLEMPF_Jpeg2000, 32, mskHasAlpha, FALSE, DecodeJpeg2000},
};

// Enough of a payload to tell its format, and a PNG's size.
const ULONG FormatBytes = 64;

const DecoderChoice *ChooseDecoder(ULONG format)
{
    for (const DecoderChoice &choice : DecoderByFormat)
        if (choice.dc_Format == format)
            return &choice;
    return nullptr;
}

// The length field is untrusted: a payload that cannot be in the file, or
// that is longer than its kind could ever need, is refused before its
// buffer is allocated or a byte of it read. The file stands at the payload.
ULONG CheckPayloadLength(DOSIFace *IDOS, const EmblemElement &element, ElementInfo *info)
{
    const QUAD size = WalkFileSize(info->ei_Walk);
    const QUAD position = element.ee_Offset + 8;
    if (size == -1)
        return IoFailure(IDOS);
    if (position > size || QUAD(info->ei_DataLength) > size - position)
        return DTERROR_NOT_ENOUGH_DATA;
    if (info->ei_DataLength > PayloadCeiling(info))
        return InvalidData(info, EMBLEMIC_PayloadTooLong);
    return 0;
}

// The payload's bytes up to end, those before start already in ei_Data,
// into a block of that size.
ULONG ReadPayload(ClassBase *base, BPTR fh, ElementInfo *info, ULONG start, ULONG end)
{
    ExecIFace *IExec = base->IExec;
    UBYTE *bytes = static_cast<UBYTE *>(IExec->AllocVec(end, MEMF_SHARED));
    if (!bytes)
        return ERROR_NO_FREE_STORE;
    if (start)
        IExec->CopyMem(info->ei_Data, bytes, start);
    IExec->FreeVec(info->ei_Data);
    info->ei_Data = bytes;
    const LONG got = base->IDOS->Read(fh, bytes + start, LONG(end - start));
    if (ULONG(got) == end - start)
        return 0;
    return got == -1 ? IoFailure(base->IDOS) : DTERROR_NOT_ENOUGH_DATA;
}

ULONG ReadPicture(Class *cl, Object *o, BPTR fh, BitMapHeader *bmhd, const EmblemElement &element, ElementWalk *walk,
                  BOOL headerOnly, UBYTE **payload, LoadFacts *facts)
{
    ClassBase *base = BaseOf(cl);
    DOSIFace *IDOS = base->IDOS;
    ExecIFace *IExec = base->IExec;

    ElementInfo info;
    ClassifyElement(element.ee_Type, &info);
    info.ei_Walk = walk;
    info.ei_HeaderOnly = headerOnly;
    info.ei_KeepData = payload != nullptr;
    info.ei_Family = element.ee_Family;
    facts->lf_Family = element.ee_FamilyKind;
    bmhd->bmh_Width = info.ei_Width;
    bmhd->bmh_Height = info.ei_Height;
    bmhd->bmh_Depth = UBYTE(info.ei_Depth);

    info.ei_DataLength = element.ee_Length - 8;
    ULONG result = CheckPayloadLength(IDOS, element, &info);
    // A header-only load reads the rest only for the formats whose header
    // lies further in, or to hand the payload out.
    const ULONG read = headerOnly && !payload && info.ei_DataLength > FormatBytes ? FormatBytes : info.ei_DataLength;
    if (result == 0)
        result = ReadPayload(base, fh, &info, 0, read);
    const DecoderChoice *choice = nullptr;
    if (result == 0 && !(choice = ChooseDecoder(PayloadFormatOf(&info, bmhd->bmh_Width, bmhd->bmh_Height))))
        result = InvalidData(&info, EMBLEMIC_UnknownPayload);
    if (result == 0 && read < info.ei_DataLength && !choice->dc_HeaderInFirstBytes)
        result = ReadPayload(base, fh, &info, read, info.ei_DataLength);
    // A PNG is kept for a write to store as it is, unless it is larger
    // than the picture it makes, as no PNG worth storing is.
    BOOL keepPng = FALSE;
    if (result == 0) {
        facts->lf_ElementType = element.ee_Type;
        facts->lf_Element = element;
        facts->lf_PayloadFormat = choice->dc_Format;
        bmhd->bmh_Depth = choice->dc_PictureDepth;
        if (choice->dc_Masking != mskNone)
            bmhd->bmh_Masking = choice->dc_Masking;
        keepPng = !headerOnly && choice->dc_Format == EMBLEMPF_Png &&
                  info.ei_DataLength <= ULONG(info.ei_Width) * info.ei_Height * 4;
        info.ei_KeepData = info.ei_KeepData || keepPng;
        result = choice->dc_Decoder(cl, o, fh, bmhd, &info);
    }
    if (result == 0 && keepPng) {
        facts->lf_Png = info.ei_Data;
        facts->lf_PngLength = info.ei_DataLength;
        info.ei_Data = nullptr;
        if (payload) {
            info.ei_Data = static_cast<UBYTE *>(IExec->AllocVec(facts->lf_PngLength, MEMF_SHARED));
            if (info.ei_Data)
                IExec->CopyMem(facts->lf_Png, info.ei_Data, facts->lf_PngLength);
            else
                result = ERROR_NO_FREE_STORE;
        }
    }
    if (result == 0 && payload) {
        *payload = info.ei_Data;
        info.ei_Data = nullptr;
    }
    IExec->FreeVec(info.ei_Data);
    facts->lf_Cause = info.ei_Cause;
    return result;
}

}  // namespace

ULONG ReadContainer(Class *cl, Object *o, BPTR fh, BitMapHeader *bmhd, const LoadRequest *request, LoadFacts *facts)
{
    DOSIFace *IDOS = BaseOf(cl)->IDOS;

    UBYTE fileHeader[sizeof(IconFileHeader)];
    const LONG got = IDOS->Read(fh, fileHeader, sizeof fileHeader);
    if (got == -1)
        return IoFailure(IDOS);
    if (got != sizeof fileHeader)
        return DTERROR_NOT_ENOUGH_DATA;
    if (ReadBigEndian32(fileHeader) != IconFileMagic)
        return ERROR_OBJECT_WRONG_TYPE;

    ElementWalk walk;
    StartWalk(&walk, cl, fh, request->lr_KnownDirectory);
    ULONG result = 0;
    if (request->lr_Count) {
        result = CountPictures(&walk, request->lr_Count);
        if (result == 0 && request->lr_Picture >= *request->lr_Count)
            result = DTERROR_NOT_AVAILABLE;
    }
    const ULONG picture = result == 0 ? request->lr_Picture + PreferredPicture(&walk, request->lr_Preference) : 0;
    EmblemElement element;
    if (result == 0)
        result = FindPicture(&walk, picture, &element);
    if (result == 0)
        result = ReadPicture(cl, o, fh, bmhd, element, &walk, request->lr_HeaderOnly, request->lr_Payload, facts);
    facts->lf_HeaderOnly = request->lr_HeaderOnly;
    // A damaged element the walk met, in the count, the find or a mask search.
    if (result == DTERROR_INVALID_DATA && facts->lf_Cause == EMBLEMIC_None)
        facts->lf_Cause = walk.ew_Cause;
    if (request->lr_MadeDirectory) {
        const ULONG made = MakeDirectory(&walk, request->lr_MadeDirectory);
        if (result == 0)
            result = made;
    }
    EndWalk(&walk);
    // Handed out only with the picture it decoded to.
    if (result != 0 && request->lr_Payload && *request->lr_Payload) {
        BaseOf(cl)->IExec->FreeVec(*request->lr_Payload);
        *request->lr_Payload = nullptr;
    }
    return result;
}

ULONG LoadObject(Class *cl, Object *o, TagItem *attrs, LoadFacts *facts)
{
    ClassBase *base = BaseOf(cl);
    UtilityIFace *IUtility = base->IUtility;
    DataTypesIFace *IDataTypes = base->IDataTypes;

    auto name = reinterpret_cast<CONST_STRPTR>(IUtility->GetTagData(DTA_Name, 0, attrs));
    if (!name)
        name = "Untitled";
    auto cause = reinterpret_cast<ULONG *>(IUtility->GetTagData(EMBLEMA_GetInvalidCause, 0, attrs));
    // Absent only where two defaults both come back.
    const bool named = IUtility->GetTagData(PDTA_WhichPicture, 0, attrs) != 0 || IUtility->GetTagData(PDTA_WhichPicture, 1, attrs) != 1;
    const LoadRequest request = {
        ULONG(IUtility->GetTagData(PDTA_WhichPicture, 0, attrs)),
        named ? PicturePreference{PreferFirst, 0} : ReadPicturePreference(base),
        reinterpret_cast<ULONG *>(IUtility->GetTagData(PDTA_GetNumPictures, 0, attrs)),
        reinterpret_cast<const EmblemDirectory *>(IUtility->GetTagData(EMBLEMA_KnownDirectory, 0, attrs)),
        reinterpret_cast<EmblemDirectory **>(IUtility->GetTagData(EMBLEMA_GetDirectory, 0, attrs)),
        IUtility->GetTagData(EMBLEMA_HeaderOnly, FALSE, attrs) != 0,
        reinterpret_cast<UBYTE **>(IUtility->GetTagData(EMBLEMA_GetPayload, 0, attrs)),
    };
    if (request.lr_Payload)
        *request.lr_Payload = nullptr;

    BitMapHeader *bmhd = nullptr;
    BPTR fh = BNULL;
    IPTR sourceType = 0;
    IDataTypes->GetDTAttrs(o, PDTA_BitMapHeader, &bmhd, DTA_Handle, &fh, DTA_SourceType, &sourceType, TAG_DONE);

    if (sourceType != DTST_FILE)
        return ERROR_NOT_IMPLEMENTED;
    if (!bmhd || fh == BNULL)
        return ERROR_REQUIRED_ARG_MISSING;

    ULONG result = ReadContainer(cl, o, fh, bmhd, &request, facts);
    if (cause)
        *cause = result == DTERROR_INVALID_DATA ? facts->lf_Cause : EMBLEMIC_None;
    if (result != 0)
        return result;

    IDataTypes->SetDTAttrs(o, nullptr, nullptr, DTA_ObjName, base->IDOS->FilePart(name), TAG_DONE);
    return 0;
}

void ReleaseLoadFacts(Class *cl, LoadFacts *facts)
{
    BaseOf(cl)->IExec->FreeVec(facts->lf_Png);
    facts->lf_Png = nullptr;
}
