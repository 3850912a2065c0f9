#include "class/icns_writer.h"

#include "class/element_encoders.h"
#include "class/emblem_class.h"
#include "class/picture_pixels.h"
#include "class/png_elements.h"
#include "class/png_payloads.h"
#include "class/profile_fill.h"
#include "class/save_as.h"
#include "class/write_pictures.h"
#include "format/big_endian.h"
#include "format/catalogue.h"
#include "format/emblem_attributes.h"
#include "format/write_catalogue.h"

namespace {

const ULONG Plain = 0, Dark = 1;

struct Write {
    Class *w_Class;
    ClassBase *w_Base;
    ULONG w_Profile;
    BOOL w_Smallest;
    const EmblemRawElement *w_Others;
    PictureToWrite *w_Pictures;
    ULONG w_PictureCount;
    ElementToWrite *w_Elements;
    ULONG w_ElementCount;
    ULONG w_LeftOut;
    ULONG w_Cause;
};

ULONG Refuse(Write *write, ULONG cause)
{
    write->w_Cause = cause;
    switch (cause) {
    case EMBLEMWC_SlotTaken: return ERROR_OBJECT_EXISTS;
    case EMBLEMWC_NoPixels: return ERROR_REQUIRED_ARG_MISSING;
    case EMBLEMWC_PngUndecodable: return DTERROR_INVALID_DATA;
    default: return DTERROR_COULDNT_SAVE;
    }
}

ULONG CountOthers(const EmblemRawElement *list)
{
    ULONG count = 0;
    while (list && list[count].re_Type)
        count++;
    return count;
}

// An element kept as it is may be of no type the file holds otherwise, and
// holds a payload: an element of its header alone reads back as damage.
ULONG CheckOthers(Write *write)
{
    for (ULONG i = 0; write->w_Others && write->w_Others[i].re_Type; i++) {
        if (write->w_Others[i].re_Length == 0)
            return Refuse(write, EMBLEMWC_EmptyElement);
        if (!IsOtherElement(write->w_Others[i].re_Type) || write->w_Others[i].re_Length > 0x7FFFFFF0)
            return Refuse(write, EMBLEMWC_OtherElementType);
    }
    return 0;
}

ULONG CopyOthers(Write *write)
{
    ExecIFace *IExec = write->w_Base->IExec;
    for (ULONG i = 0; write->w_Others && write->w_Others[i].re_Type; i++) {
        const EmblemRawElement &raw = write->w_Others[i];
        ElementToWrite &element = write->w_Elements[write->w_ElementCount];
        element.ew_Block = static_cast<UBYTE *>(IExec->AllocVec(8 + raw.re_Length, MEMF_SHARED));
        if (!element.ew_Block)
            return ERROR_NO_FREE_STORE;
        element.ew_Type = raw.re_Type;
        element.ew_Family = Plain;
        element.ew_Length = 8 + raw.re_Length;
        WriteBigEndian32(element.ew_Block, raw.re_Type);
        WriteBigEndian32(element.ew_Block + 4, element.ew_Length);
        IExec->CopyMem(raw.re_Data, element.ew_Block + 8, raw.re_Length);
        write->w_ElementCount++;
    }
    return 0;
}

// A list ends at the entry with neither an object nor a PNG.
bool Listed(const EmblemPicture &entry)
{
    return entry.ep_Object || entry.ep_Png;
}

ULONG CountPictures(const EmblemPicture *list)
{
    ULONG count = 0;
    while (list && Listed(list[count]))
        count++;
    return count;
}

// A picture and what an object of the class brings: the PNG it came from
// where the caller offers none, its element's scale where it gives none.
void AddPicture(Write *write, Object *o, ULONG scale, ULONG family, const UBYTE *png, ULONG pngLength)
{
    ULONG ownScale = 1, ownLength = 0;
    const UBYTE *ownPng = nullptr;
    if (o)
        OwnPictureOf(write->w_Class, o, &ownScale, &ownPng, &ownLength);
    if (!png) {
        png = ownPng;
        pngLength = ownLength;
    }
    write->w_Pictures[write->w_PictureCount++] = {o, scale ? scale : ownScale, family, png, pngLength, 0, 0, nullptr,
                                                  PictureGiven, FALSE, 0, 0, nullptr, 0};
}

void AddPictures(Write *write, const EmblemPicture *list, ULONG family)
{
    for (ULONG i = 0; list && Listed(list[i]); i++)
        AddPicture(write, list[i].ep_Object, list[i].ep_Scale, family, list[i].ep_Png, list[i].ep_PngLength);
}

bool Holds(const Write *write, const WriteEntry &entry, const PictureToWrite &picture)
{
    return EntryHolds(entry, write->w_Profile, picture.pw_Width, picture.pw_Height, picture.pw_Scale);
}

// Each picture given: its size and depth, from its header.
ULONG ReadSizes(Write *write)
{
    for (ULONG i = 0; i < write->w_PictureCount; i++)
        if (const ULONG cause = ReadPictureSize(write->w_Base, &write->w_Pictures[i]))
            return Refuse(write, cause);
    return 0;
}

// Every picture to write of a size and scale the profile holds, and no
// element wanted twice in a family.
ULONG CheckPictures(Write *write)
{
    // A fill of pictures too small for any size of it writes nothing.
    ULONG toWrite = 0;
    for (ULONG i = 0; i < write->w_PictureCount; i++)
        toWrite += write->w_Pictures[i].pw_Role != PictureSource;
    if (toWrite == 0)
        return Refuse(write, EMBLEMWC_NoKind);
    for (ULONG i = 0; i < write->w_PictureCount; i++) {
        const PictureToWrite &picture = write->w_Pictures[i];
        if (picture.pw_Role == PictureSource)
            continue;
        ULONG held = 0;
        for (const WriteEntry &entry : WriteCatalogue) {
            if (!Holds(write, entry, picture))
                continue;
            held++;
            for (ULONG j = 0; j < i; j++)
                if (write->w_Pictures[j].pw_Role != PictureSource && write->w_Pictures[j].pw_Family == picture.pw_Family &&
                    Holds(write, entry, write->w_Pictures[j]))
                    return Refuse(write, EMBLEMWC_SlotTaken);
        }
        if (held == 0)
            return Refuse(write, EMBLEMWC_NoKind);
    }
    return 0;
}

// Family by family, in the catalogue's order, the elements kept as they are
// after the plain icon's own.
ULONG MakeElements(Write *write)
{
    const BOOL smallest = write->w_Smallest;
    PngCoders coders = {AllocDeflateCompressor(smallest ? PngSmallestLevel : PngDeflateLevel),
                        smallest ? AllocDeflateCompressor(PngTrialLevel) : nullptr, smallest};
    ULONG result = !coders.pc_Compressor || (smallest && !coders.pc_Trial) ? ULONG(ERROR_NO_FREE_STORE) : 0;
    for (ULONG family = Plain; family <= Dark && result == 0; family++) {
        if (family == Dark)
            result = CopyOthers(write);
        for (const WriteEntry &entry : WriteCatalogue) {
            for (ULONG i = 0; i < write->w_PictureCount && result == 0; i++) {
                PictureToWrite &picture = write->w_Pictures[i];
                if (picture.pw_Role == PictureSource || picture.pw_Family != family || !Holds(write, entry, picture))
                    continue;
                ElementToWrite &element = write->w_Elements[write->w_ElementCount];
                element.ew_Block = nullptr;
                if (entry.we_Coding == CodePng) {
                    result = MakePngElement(write->w_Base, write->w_Pictures, i, write->w_Elements, write->w_ElementCount,
                                            &coders, &element, &write->w_Cause);
                } else {
                    result = LoadPixels(write->w_Base, write->w_Pictures, i, &write->w_Cause);
                    const EncodeRequest request = {entry.we_Coding, picture.pw_Pixels, picture.pw_Width, picture.pw_Height};
                    if (result == 0)
                        result = EncodeElement(write->w_Base, &request, &element.ew_Block, &element.ew_Length);
                }
                if (result == 0) {
                    element.ew_Type = entry.we_Type;
                    element.ew_Family = family;
                    element.ew_Identity = IdentityOf(picture);
                    element.ew_Png = picture.pw_Png;
                    element.ew_Coding = entry.we_Coding;
                    WriteBigEndian32(element.ew_Block, entry.we_Type);
                    WriteBigEndian32(element.ew_Block + 4, element.ew_Length);
                    write->w_ElementCount++;
                }
            }
        }
    }
    FreeDeflateCompressor(coders.pc_Compressor);
    FreeDeflateCompressor(coders.pc_Trial);
    return result;
}

ULONG WriteAll(DOSIFace *IDOS, BPTR fh, const UBYTE *bytes, ULONG length)
{
    if (IDOS->Write(fh, bytes, LONG(length)) == LONG(length))
        return 0;
    const LONG code = IDOS->IoErr();
    return code != 0 ? ULONG(code) : DTERROR_COULDNT_SAVE;
}

// The file's header and table of contents, then the plain elements, then
// the dark family's element holding its own.
ULONG LayOut(Write *write, BPTR fh, BOOL tableOfContents)
{
    ClassBase *base = write->w_Base;
    UQUAD plainBytes = 0, darkBytes = 0;
    ULONG plainCount = 0, darkCount = 0;
    for (ULONG i = 0; i < write->w_ElementCount; i++) {
        const ElementToWrite &element = write->w_Elements[i];
        (element.ew_Family == Dark ? darkBytes : plainBytes) += element.ew_Length;
        (element.ew_Family == Dark ? darkCount : plainCount)++;
    }
    const ULONG topCount = plainCount + (darkCount ? 1 : 0);
    const ULONG headBytes = 8 + (tableOfContents ? 8 + 8 * topCount : 0);
    const UQUAD darkElement = darkCount ? 8 + darkBytes : 0;
    const UQUAD total = headBytes + plainBytes + darkElement;
    if (total > 0x7FFFFFFF)
        return DTERROR_COULDNT_SAVE;

    UBYTE *head = static_cast<UBYTE *>(base->IExec->AllocVec(headBytes, MEMF_SHARED));
    if (!head)
        return ERROR_NO_FREE_STORE;
    WriteBigEndian32(head, MAKE_ID('i', 'c', 'n', 's'));
    WriteBigEndian32(head + 4, ULONG(total));
    if (tableOfContents) {
        WriteBigEndian32(head + 8, TableOfContentsType);
        WriteBigEndian32(head + 12, 8 + 8 * topCount);
        UBYTE *entry = head + 16;
        for (ULONG i = 0; i < write->w_ElementCount; i++)
            if (write->w_Elements[i].ew_Family == Plain) {
                WriteBigEndian32(entry, write->w_Elements[i].ew_Type);
                WriteBigEndian32(entry + 4, write->w_Elements[i].ew_Length);
                entry += 8;
            }
        if (darkCount) {
            WriteBigEndian32(head + 16 + 8 * plainCount, DarkFamilyType);
            WriteBigEndian32(head + 20 + 8 * plainCount, ULONG(darkElement));
        }
    }
    ULONG result = WriteAll(base->IDOS, fh, head, headBytes);
    base->IExec->FreeVec(head);
    for (ULONG i = 0; i < write->w_ElementCount && result == 0; i++) {
        const ElementToWrite &element = write->w_Elements[i];
        if (element.ew_Family == Dark && (i == 0 || write->w_Elements[i - 1].ew_Family != Dark)) {
            UBYTE family[8];
            WriteBigEndian32(family, DarkFamilyType);
            WriteBigEndian32(family + 4, ULONG(darkElement));
            result = WriteAll(base->IDOS, fh, family, sizeof family);
        }
        if (result == 0)
            result = WriteAll(base->IDOS, fh, element.ew_Block, element.ew_Length);
    }
    return result;
}

}  // namespace

ULONG WriteIcns(Class *cl, Object *o, const dtWrite *message)
{
    ClassBase *base = BaseOf(cl);
    ExecIFace *IExec = base->IExec;
    UtilityIFace *IUtility = base->IUtility;
    TagItem *tags = message->dtw_AttrList;
    auto cause = reinterpret_cast<ULONG *>(IUtility->GetTagData(EMBLEMW_GetCause, 0, tags));
    auto leftOut = reinterpret_cast<ULONG *>(IUtility->GetTagData(EMBLEMW_GetLeftOut, 0, tags));
    auto plain = reinterpret_cast<const EmblemPicture *>(IUtility->GetTagData(EMBLEMW_Pictures, 0, tags));
    auto dark = reinterpret_cast<const EmblemPicture *>(IUtility->GetTagData(EMBLEMW_DarkPictures, 0, tags));
    BOOL ownPicture = IUtility->GetTagData(EMBLEMW_OwnPicture, TRUE, tags) != 0;

    Write write = {cl,
                   base,
                   ULONG(IUtility->GetTagData(EMBLEMW_Profile, EMBLEMPROFILE_Every, tags)),
                   BOOL(IUtility->GetTagData(EMBLEMW_Smallest, FALSE, tags) != 0),
                   reinterpret_cast<const EmblemRawElement *>(IUtility->GetTagData(EMBLEMW_OtherElements, 0, tags)),
                   nullptr, 0, nullptr, 0, 0, 0};
    const BOOL fill = IUtility->GetTagData(EMBLEMW_Fill, FALSE, tags) != 0;
    auto made = reinterpret_cast<ULONG *>(IUtility->GetTagData(EMBLEMW_GetMade, 0, tags));
    ULONG result = 0;
    if (write.w_Profile > EMBLEMPROFILE_Legacy)
        result = Refuse(&write, EMBLEMWC_UnknownProfile);
    // The whole file the object came from, its own picture among the rest.
    SaveAsSource saveAs = {};
    if (result == 0 && IsSaveAs(cl, o, tags)) {
        result = ReadSaveAsSource(cl, o, write.w_Profile, &saveAs, &write.w_Cause);
        plain = saveAs.sa_Plain;
        dark = saveAs.sa_Dark;
        if (!write.w_Others)
            write.w_Others = saveAs.sa_Others;
        write.w_LeftOut = saveAs.sa_LeftOut;
        ownPicture = FALSE;
    }
    const ULONG pictures = 1 + CountPictures(plain) + CountPictures(dark) + (fill ? MostFillSlots : 0);
    const ULONG elements = pictures * MostElementsOfOnePicture + CountOthers(write.w_Others);
    if (result == 0)
        result = CheckOthers(&write);
    if (result == 0) {
        write.w_Pictures = static_cast<PictureToWrite *>(IExec->AllocVec(pictures * sizeof(PictureToWrite), MEMF_SHARED | MEMF_CLEAR));
        write.w_Elements = static_cast<ElementToWrite *>(
            IExec->AllocVec(elements * sizeof(ElementToWrite), MEMF_SHARED | MEMF_CLEAR));
        if (!write.w_Pictures || !write.w_Elements)
            result = ERROR_NO_FREE_STORE;
    }
    if (result == 0) {
        if (ownPicture)
            AddPicture(&write, o, ULONG(IUtility->GetTagData(EMBLEMW_Scale, 0, tags)), Plain, nullptr, 0);
        AddPictures(&write, plain, Plain);
        AddPictures(&write, dark, Dark);
        result = write.w_PictureCount ? ReadSizes(&write) : Refuse(&write, EMBLEMWC_NoPictures);
    }
    ULONG filled = 0;
    if (result == 0 && fill)
        result = PlanMadePictures(base, write.w_Pictures, &write.w_PictureCount, write.w_Profile,
                                  IUtility->GetTagData(EMBLEMW_Upscale, FALSE, tags) != 0, &filled);
    if (result == 0)
        result = CheckPictures(&write);
    if (result == 0 && fill)
        result = MakeFilledPixels(base, write.w_Pictures, write.w_PictureCount, &write.w_Cause);
    if (result == 0)
        result = MakeElements(&write);
    if (result == 0)
        result = LayOut(&write, message->dtw_FileHandle, IUtility->GetTagData(EMBLEMW_TableOfContents, TRUE, tags) != 0);

    for (ULONG i = 0; write.w_Pictures && i < write.w_PictureCount; i++) {
        if (write.w_Pictures[i].pw_OwnsPixels)
            IExec->FreeVec(write.w_Pictures[i].pw_Pixels);
        IExec->FreeVec(write.w_Pictures[i].pw_Encoded);
    }
    for (ULONG i = 0; i < write.w_ElementCount; i++)
        IExec->FreeVec(write.w_Elements[i].ew_Block);
    IExec->FreeVec(write.w_Elements);
    IExec->FreeVec(write.w_Pictures);
    FreeSaveAsSource(base, &saveAs);
    if (cause)
        *cause = result ? write.w_Cause : EMBLEMWC_None;
    if (leftOut)
        *leftOut = write.w_LeftOut;
    if (made)
        *made = result ? 0 : filled;
    return result;
}
