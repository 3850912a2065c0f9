#include "class/element_directory.h"

#include "class/class_base.h"
#include "class/io_failure.h"
#include "format/big_endian.h"

static const QUAD FirstElement = 8;

namespace {

DOSIFace *DosOf(ElementWalk *walk)
{
    return BaseOf(walk->ew_Class)->IDOS;
}

void StartList(ElementList *list)
{
    list->el_Items = list->el_Inline;
    list->el_Count = 0;
    list->el_Capacity = sizeof list->el_Inline / sizeof list->el_Inline[0];
}

void FreeList(ExecIFace *IExec, ElementList *list)
{
    if (list->el_Items != list->el_Inline)
        IExec->FreeVec(list->el_Items);
    StartList(list);
}

// Doubles the list when it is full: a file of N elements costs N log N
// copies at most, and no more than it holds.
ULONG Append(ExecIFace *IExec, ElementList *list, const EmblemElement &element)
{
    if (list->el_Count == list->el_Capacity) {
        if (list->el_Capacity > 0x7FFFFFFF / sizeof(EmblemElement) / 2)
            return ERROR_NO_FREE_STORE;
        const ULONG capacity = list->el_Capacity * 2;
        auto items = static_cast<EmblemElement *>(IExec->AllocVec(capacity * sizeof(EmblemElement), MEMF_ANY));
        if (!items)
            return ERROR_NO_FREE_STORE;
        IExec->CopyMem(list->el_Items, items, list->el_Count * sizeof(EmblemElement));
        if (list->el_Items != list->el_Inline)
            IExec->FreeVec(list->el_Items);
        list->el_Items = items;
        list->el_Capacity = capacity;
    }
    list->el_Items[list->el_Count++] = element;
    return 0;
}

BOOL End(ElementWalk *walk, ULONG code, BOOL counted)
{
    walk->ew_End = code;
    walk->ew_Counted = counted;
    return FALSE;
}

const EmblemElement *MaskSeen(const ElementWalk *walk, ULONG type)
{
    for (ULONG i = 0; i < walk->ew_MaskCount; i++)
        if (walk->ew_Masks[i].ee_Type == type)
            return &walk->ew_Masks[i];
    return nullptr;
}

// Reads the next element header and files the element; FALSE once the
// walk has ended, ew_End saying how.
BOOL Step(ElementWalk *walk)
{
    if (walk->ew_End != 0)
        return FALSE;
    DOSIFace *IDOS = DosOf(walk);
    if (!walk->ew_AtNext) {
        if (!IDOS->ChangeFilePosition(walk->ew_File, walk->ew_Next, OFFSET_BEGINNING))
            return End(walk, IoFailure(IDOS), FALSE);
        walk->ew_AtNext = TRUE;
    }
    UBYTE bytes[8];
    const LONG got = IDOS->Read(walk->ew_File, bytes, sizeof bytes);
    if (got == -1)
        return End(walk, IoFailure(IDOS), TRUE);
    if (got != sizeof bytes)
        return End(walk, DTERROR_NOT_AVAILABLE, TRUE);  // the end of the file; a few bytes over are ignored
    const EmblemElement element = {walk->ew_Next, ReadBigEndian32(bytes), ReadBigEndian32(bytes + 4)};
    if (element.ee_Length <= 8)
    {
        walk->ew_Cause = EMBLEMIC_ElementLength;
        return End(walk, DTERROR_INVALID_DATA, FALSE);
    }
    // Widened unsigned, so the next element is always further on.
    walk->ew_Next += QUAD(element.ee_Length);
    walk->ew_AtNext = FALSE;

    ElementInfo info;
    if (!ClassifyElement(element.ee_Type, &info))
        return TRUE;
    ExecIFace *IExec = BaseOf(walk->ew_Class)->IExec;
    if (info.ei_IsMask && walk->ew_MaskCount < MaskKinds && !MaskSeen(walk, element.ee_Type))
        walk->ew_Masks[walk->ew_MaskCount++] = element;
    if (info.ei_IsImage) {
        if (ULONG code = Append(IExec, info.ei_IsNewer ? &walk->ew_Newer : &walk->ew_Classic, element))
            return End(walk, code, FALSE);
    }
    return TRUE;
}

void WalkToEnd(ElementWalk *walk)
{
    while (Step(walk)) {
    }
}

// Puts the file at the element's payload, having made sure that the header
// there is the one the directory names. 2009 when it is not.
ULONG SeekToPayload(ElementWalk *walk, const EmblemElement &element, BOOL check)
{
    DOSIFace *IDOS = DosOf(walk);
    walk->ew_AtNext = FALSE;
    if (!check)
        return IDOS->ChangeFilePosition(walk->ew_File, element.ee_Offset + 8, OFFSET_BEGINNING) ? 0 : IoFailure(IDOS);
    if (!IDOS->ChangeFilePosition(walk->ew_File, element.ee_Offset, OFFSET_BEGINNING))
        return IoFailure(IDOS);
    UBYTE bytes[8];
    const LONG got = IDOS->Read(walk->ew_File, bytes, sizeof bytes);
    if (got == -1)
        return IoFailure(IDOS);
    if (got != sizeof bytes || ReadBigEndian32(bytes) != element.ee_Type || ReadBigEndian32(bytes + 4) != element.ee_Length)
        return DTERROR_NOT_AVAILABLE;
    return 0;
}

// A directory handed in is taken only if it could be this file's.
const EmblemDirectory *Plausible(DOSIFace *IDOS, BPTR fh, const EmblemDirectory *known)
{
    if (!known || known->ed_Reserved != 0 || known->ed_Pictures > 0x00FFFFFF || known->ed_Masks > MaskKinds)
        return nullptr;
    if (known->ed_Size != sizeof(EmblemDirectory) + (known->ed_Pictures + known->ed_Masks) * sizeof(EmblemElement))
        return nullptr;
    return IDOS->GetFileSize(fh) == known->ed_FileSize ? known : nullptr;
}

// Back to walking the file itself, from its first element.
void ForgetKnown(ElementWalk *walk)
{
    walk->ew_Known = nullptr;
}

}  // namespace

void StartWalk(ElementWalk *walk, Class *cl, BPTR fh, const EmblemDirectory *known)
{
    walk->ew_Class = cl;
    walk->ew_File = fh;
    walk->ew_Next = FirstElement;
    walk->ew_AtNext = FALSE;
    walk->ew_End = 0;
    walk->ew_Cause = EMBLEMIC_None;
    walk->ew_Counted = FALSE;
    StartList(&walk->ew_Classic);
    StartList(&walk->ew_Newer);
    walk->ew_MaskCount = 0;
    walk->ew_Known = Plausible(DosOf(walk), fh, known);
}

void EndWalk(ElementWalk *walk)
{
    ExecIFace *IExec = BaseOf(walk->ew_Class)->IExec;
    FreeList(IExec, &walk->ew_Classic);
    FreeList(IExec, &walk->ew_Newer);
}

ULONG CountPictures(ElementWalk *walk, ULONG *count)
{
    if (walk->ew_Known) {
        *count = walk->ew_Known->ed_Pictures;
        return 0;
    }
    WalkToEnd(walk);
    if (walk->ew_Counted)
        *count = walk->ew_Classic.el_Count + walk->ew_Newer.el_Count;
    return walk->ew_End == DTERROR_NOT_AVAILABLE ? 0 : walk->ew_End;
}

ULONG FindPicture(ElementWalk *walk, ULONG index, EmblemElement *found)
{
    if (const EmblemDirectory *known = walk->ew_Known) {
        if (index >= known->ed_Pictures)
            return DTERROR_NOT_AVAILABLE;
        const ULONG result = SeekToPayload(walk, DirectoryElements(known)[index], TRUE);
        if (result != DTERROR_NOT_AVAILABLE) {
            *found = DirectoryElements(known)[index];
            return result;
        }
        ForgetKnown(walk);
    }
    // A classic picture is found as soon as it is seen; the newer ones are
    // numbered only once every classic picture is known.
    while (index >= walk->ew_Classic.el_Count && Step(walk)) {
    }
    if (index < walk->ew_Classic.el_Count) {
        *found = walk->ew_Classic.el_Items[index];
    } else {
        if (walk->ew_End != DTERROR_NOT_AVAILABLE)
            return walk->ew_End;
        const ULONG newer = index - walk->ew_Classic.el_Count;
        if (newer >= walk->ew_Newer.el_Count)
            return DTERROR_NOT_AVAILABLE;
        *found = walk->ew_Newer.el_Items[newer];
    }
    const BOOL atPayload = walk->ew_AtNext == FALSE && walk->ew_Next == found->ee_Offset + found->ee_Length &&
                           walk->ew_End == 0;
    return atPayload ? 0 : SeekToPayload(walk, *found, FALSE);
}

ULONG FindMaskElement(ElementWalk *walk, ULONG type, EmblemElement *found)
{
    if (const EmblemDirectory *known = walk->ew_Known) {
        const EmblemElement *masks = DirectoryElements(known) + known->ed_Pictures;
        ULONG i = 0;
        while (i < known->ed_Masks && masks[i].ee_Type != type)
            i++;
        if (i == known->ed_Masks)
            return DTERROR_NOT_AVAILABLE;
        const ULONG result = SeekToPayload(walk, masks[i], TRUE);
        if (result != DTERROR_NOT_AVAILABLE) {
            *found = masks[i];
            return result;
        }
        ForgetKnown(walk);
    }
    const EmblemElement *mask;
    while (!(mask = MaskSeen(walk, type)) && Step(walk)) {
    }
    if (!mask)
        return walk->ew_End;
    *found = *mask;
    const BOOL atPayload = walk->ew_AtNext == FALSE && walk->ew_Next == found->ee_Offset + found->ee_Length &&
                           walk->ew_End == 0;
    return atPayload ? 0 : SeekToPayload(walk, *found, FALSE);
}

ULONG MakeDirectory(ElementWalk *walk, EmblemDirectory **directory)
{
    *directory = nullptr;
    if (walk->ew_Known || walk->ew_End != DTERROR_NOT_AVAILABLE)
        return 0;
    DOSIFace *IDOS = DosOf(walk);
    const QUAD fileSize = IDOS->GetFileSize(walk->ew_File);
    if (fileSize == -1)
        return 0;
    const ULONG classic = walk->ew_Classic.el_Count, newer = walk->ew_Newer.el_Count;
    const ULONG elements = classic + newer + walk->ew_MaskCount;
    const ULONG size = sizeof(EmblemDirectory) + elements * sizeof(EmblemElement);
    ExecIFace *IExec = BaseOf(walk->ew_Class)->IExec;
    auto made = static_cast<EmblemDirectory *>(IExec->AllocVec(size, MEMF_ANY));
    if (!made)
        return ERROR_NO_FREE_STORE;
    *made = EmblemDirectory{size, classic + newer, walk->ew_MaskCount, 0, fileSize};
    auto out = const_cast<EmblemElement *>(DirectoryElements(made));
    IExec->CopyMem(walk->ew_Classic.el_Items, out, classic * sizeof(EmblemElement));
    IExec->CopyMem(walk->ew_Newer.el_Items, out + classic, newer * sizeof(EmblemElement));
    IExec->CopyMem(walk->ew_Masks, out + classic + newer, walk->ew_MaskCount * sizeof(EmblemElement));
    *directory = made;
    return 0;
}
