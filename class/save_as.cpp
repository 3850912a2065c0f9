#include "class/save_as.h"

#include "class/emblem_class.h"
#include "format/big_endian.h"
#include "format/catalogue.h"
#include "format/write_catalogue.h"

namespace {

const ULONG IconFileMagic = MAKE_ID('i', 'c', 'n', 's');

// The file whole, from its start; the handle left where it was.
ULONG ReadFileAgain(ClassBase *base, BPTR fh, SaveAsSource *source)
{
    DOSIFace *IDOS = base->IDOS;
    const QUAD size = IDOS->GetFileSize(fh), at = IDOS->GetFilePosition(fh);
    if (size < 0 || at < 0)
        return ULONG(IDOS->IoErr());
    if (size > 0x7FFFFFF0)
        return DTERROR_COULDNT_SAVE;
    source->sa_File = static_cast<UBYTE *>(base->IExec->AllocVec(ULONG(size) + 1, MEMF_SHARED));
    if (!source->sa_File)
        return ERROR_NO_FREE_STORE;
    if (!IDOS->ChangeFilePosition(fh, 0, OFFSET_BEGINNING))
        return ULONG(IDOS->IoErr());
    ULONG got = 0;
    while (got < ULONG(size)) {
        const LONG n = IDOS->Read(fh, source->sa_File + got, LONG(ULONG(size) - got));
        if (n < 0)
            return ULONG(IDOS->IoErr());
        if (n == 0)
            break;
        got += ULONG(n);
    }
    source->sa_FileLength = got;
    return IDOS->ChangeFilePosition(fh, at, OFFSET_BEGINNING) ? 0 : ULONG(IDOS->IoErr());
}

// Whether the file still holds the element the object was loaded from.
BOOL StillHolds(const SaveAsSource *source, const EmblemElement &own)
{
    const UBYTE *file = source->sa_File;
    const QUAD end = QUAD(own.ee_Offset) + 8;
    return source->sa_FileLength >= 8 && ReadBigEndian32(file) == IconFileMagic && own.ee_Offset >= 8 &&
           end <= QUAD(source->sa_FileLength) && ReadBigEndian32(file + own.ee_Offset) == own.ee_Type &&
           ReadBigEndian32(file + own.ee_Offset + 4) == own.ee_Length;
}

Object *LoadFromFile(ClassBase *base, const SaveAsSource *source, ULONG picture, TagItem *more)
{
    TagItem tags[] = {
        {DTA_SourceType, DTST_MEMORY},
        {DTA_SourceAddress, TagValue(source->sa_File)},
        {DTA_SourceSize, source->sa_FileLength},
        {PDTA_WhichPicture, picture},
        {TAG_MORE, TagValue(more)},
    };
    return base->IDataTypes->NewDTObjectA(nullptr, tags);
}

// The file's directory, from a load of its first picture's header.
ULONG ReadDirectory(ClassBase *base, SaveAsSource *source)
{
    ULONG count = 0;
    TagItem more[] = {
        {EMBLEMA_HeaderOnly, TRUE},
        {PDTA_GetNumPictures, TagValue(&count)},
        {EMBLEMA_GetDirectory, TagValue(&source->sa_Directory)},
        {TAG_DONE, 0},
    };
    Object *first = LoadFromFile(base, source, 0, more);
    if (!first) {
        const LONG code = base->IDOS->IoErr();
        return code ? ULONG(code) : DTERROR_COULDNT_SAVE;
    }
    base->IDataTypes->DisposeDTObject(first);
    return 0;
}

struct Choice {
    ULONG c_Picture;
    ULONG c_Family;
    ElementInfo c_Info;
    UWORD c_Scale;
};

// Of each size, scale and family the deepest picture, of equal depth one
// that may be a PNG, else the first; into choices, how many.
ULONG ChoosePictures(const EmblemDirectory *directory, ULONG profile, Choice *choices, ULONG *leftOut)
{
    const EmblemElement *elements = DirectoryElements(directory);
    ULONG chosen = 0;
    for (ULONG i = 0; i < directory->ed_Pictures; i++) {
        Choice choice = {i, elements[i].ee_FamilyKind, {}, ScaleOf(elements[i].ee_Type)};
        if (!ClassifyElement(elements[i].ee_Type, &choice.c_Info))
            continue;
        if ((choice.c_Family != EMBLEMFAM_Plain && choice.c_Family != EMBLEMFAM_Dark) ||
            !ProfileHolds(profile, choice.c_Info.ei_Width, choice.c_Info.ei_Height, choice.c_Scale)) {
            (*leftOut)++;
            continue;
        }
        ULONG j = 0;
        while (j < chosen && !(choices[j].c_Family == choice.c_Family && choices[j].c_Info.ei_Width == choice.c_Info.ei_Width &&
                               choices[j].c_Info.ei_Height == choice.c_Info.ei_Height && choices[j].c_Scale == choice.c_Scale))
            j++;
        if (j == chosen)
            choices[chosen++] = choice;
        else if (choices[j].c_Info.ei_Depth < choice.c_Info.ei_Depth ||
                 (choices[j].c_Info.ei_Depth == choice.c_Info.ei_Depth && !MayHoldPng(choices[j].c_Info.ei_Type) &&
                  MayHoldPng(choice.c_Info.ei_Type)))
            choices[j] = choice;
    }
    return chosen;
}

// The top-level elements no picture comes from, in order; an empty one,
// which no reader takes, left out.
ULONG KeepOthers(ClassBase *base, SaveAsSource *source)
{
    const UBYTE *file = source->sa_File;
    const ULONG end = ReadBigEndian32(file + 4) < source->sa_FileLength ? ReadBigEndian32(file + 4) : source->sa_FileLength;
    ULONG count = 0;
    for (int pass = 0; pass < 2; pass++) {
        count = 0;
        for (ULONG at = 8; at + 8 <= end;) {
            const ULONG type = ReadBigEndian32(file + at), length = ReadBigEndian32(file + at + 4);
            if (length < 8 || length > end - at)
                break;
            if (IsOtherElement(type) && length > 8) {
                if (pass == 1)
                    source->sa_Others[count] = {type, file + at + 8, length - 8};
                count++;
            }
            at += length;
        }
        if (pass == 0) {
            source->sa_Others = static_cast<EmblemRawElement *>(
                base->IExec->AllocVec((count + 1) * sizeof(EmblemRawElement), MEMF_SHARED | MEMF_CLEAR));
            if (!source->sa_Others)
                return ERROR_NO_FREE_STORE;
        }
    }
    return 0;
}

}  // namespace

BOOL IsSaveAs(Class *cl, Object *o, TagItem *tags)
{
    ClassBase *base = BaseOf(cl);
    EmblemElement element;
    BOOL holdsPixels;
    return LoadedElementOf(cl, o, &element, &holdsPixels) && !base->IUtility->GetTagData(EMBLEMW_Pictures, 0, tags) &&
           !base->IUtility->GetTagData(EMBLEMW_DarkPictures, 0, tags) && !base->IUtility->GetTagData(EMBLEMW_Fill, FALSE, tags) &&
           base->IUtility->GetTagData(EMBLEMW_OwnPicture, TRUE, tags);
}

ULONG ReadSaveAsSource(Class *cl, Object *o, ULONG profile, SaveAsSource *source, ULONG *cause)
{
    ClassBase *base = BaseOf(cl);
    ExecIFace *IExec = base->IExec;
    EmblemElement own;
    BOOL holdsPixels = FALSE;
    LoadedElementOf(cl, o, &own, &holdsPixels);
    BPTR fh = BNULL;
    base->IDataTypes->GetDTAttrs(o, DTA_Handle, &fh, TAG_DONE);
    if (fh == BNULL)
        return DTERROR_COULDNT_SAVE;
    ULONG result = ReadFileAgain(base, fh, source);
    if (result == 0 && !StillHolds(source, own)) {
        *cause = EMBLEMWC_SourceGone;
        result = DTERROR_COULDNT_SAVE;
    }
    if (result == 0)
        result = ReadDirectory(base, source);
    Choice *choices = nullptr;
    ULONG chosen = 0;
    if (result == 0) {
        const ULONG pictures = source->sa_Directory->ed_Pictures;
        choices = static_cast<Choice *>(IExec->AllocVec(ULONG((pictures + 1) * sizeof(Choice)), MEMF_SHARED));
        source->sa_Loaded = static_cast<Object **>(IExec->AllocVec(ULONG((pictures + 1) * sizeof(Object *)), MEMF_SHARED));
        source->sa_Plain = static_cast<EmblemPicture *>(
            IExec->AllocVec(ULONG((pictures + 1) * sizeof(EmblemPicture)), MEMF_SHARED | MEMF_CLEAR));
        source->sa_Dark = static_cast<EmblemPicture *>(
            IExec->AllocVec(ULONG((pictures + 1) * sizeof(EmblemPicture)), MEMF_SHARED | MEMF_CLEAR));
        result = choices && source->sa_Loaded && source->sa_Plain && source->sa_Dark ? 0 : ULONG(ERROR_NO_FREE_STORE);
    }
    if (result == 0) {
        chosen = ChoosePictures(source->sa_Directory, profile, choices, &source->sa_LeftOut);
        result = KeepOthers(base, source);
    }
    ULONG plain = 0, dark = 0;
    for (ULONG i = 0; i < chosen && result == 0; i++) {
        const EmblemElement &element = DirectoryElements(source->sa_Directory)[choices[i].c_Picture];
        // The object's own picture is the one it holds, as the program may
        // have drawn on it.
        Object *picture = o;
        if (element.ee_Offset != own.ee_Offset || !holdsPixels) {
            TagItem known[] = {{EMBLEMA_KnownDirectory, TagValue(source->sa_Directory)}, {TAG_DONE, 0}};
            picture = LoadFromFile(base, source, choices[i].c_Picture, known);
            if (!picture) {
                const LONG code = base->IDOS->IoErr();
                result = code ? ULONG(code) : DTERROR_COULDNT_SAVE;
                break;
            }
            source->sa_Loaded[source->sa_LoadedCount++] = picture;
        }
        EmblemPicture &entry = choices[i].c_Family == EMBLEMFAM_Dark ? source->sa_Dark[dark++] : source->sa_Plain[plain++];
        entry = {picture, 0, nullptr, 0};
    }
    IExec->FreeVec(choices);
    return result;
}

void FreeSaveAsSource(ClassBase *base, SaveAsSource *source)
{
    for (ULONG i = 0; i < source->sa_LoadedCount; i++)
        base->IDataTypes->DisposeDTObject(source->sa_Loaded[i]);
    base->IExec->FreeVec(source->sa_Loaded);
    base->IExec->FreeVec(source->sa_Plain);
    base->IExec->FreeVec(source->sa_Dark);
    base->IExec->FreeVec(source->sa_Others);
    base->IExec->FreeVec(source->sa_Directory);
    base->IExec->FreeVec(source->sa_File);
}
