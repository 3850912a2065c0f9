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

ExecIFace *ExecOf(ElementWalk *walk)
{
    return BaseOf(walk->ew_Class)->IExec;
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

ULONG AppendAll(ExecIFace *IExec, ElementList *list, const ElementList &more)
{
    for (ULONG i = 0; i < more.el_Count; i++)
        if (ULONG code = Append(IExec, list, more.el_Items[i]))
            return code;
    return 0;
}

BOOL End(ElementWalk *walk, ULONG code, BOOL counted)
{
    walk->ew_End = code;
    walk->ew_Counted = counted;
    return FALSE;
}

ULONG TopLevelPictures(const ElementWalk *walk)
{
    ULONG count = 0;
    for (const ElementList &group : walk->ew_Groups)
        count += group.el_Count;
    return count;
}

const EmblemElement *MaskSeen(const ElementWalk *walk, ULONG type)
{
    for (ULONG i = 0; i < walk->ew_MaskCount; i++)
        if (walk->ew_Masks[i].ee_Type == type)
            return &walk->ew_Masks[i];
    return nullptr;
}

// Reads the next element header of the file's own and files the element;
// FALSE once the walk has ended, ew_End saying how.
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
    EmblemElement element = {walk->ew_Next, ReadBigEndian32(bytes), ReadBigEndian32(bytes + 4), 0, EMBLEMFAM_Plain};
    if (element.ee_Length <= 8) {
        walk->ew_Cause = EMBLEMIC_ElementLength;
        return End(walk, DTERROR_INVALID_DATA, FALSE);
    }
    // Widened unsigned, so the next element is always further on.
    walk->ew_Next += QUAD(element.ee_Length);
    walk->ew_AtNext = FALSE;

    ExecIFace *IExec = ExecOf(walk);
    if (const ULONG kind = FamilyOf(element.ee_Type); kind != EMBLEMFAM_Plain) {
        element.ee_Family = walk->ew_Families.el_Count + 1;
        element.ee_FamilyKind = kind;
        if (ULONG code = Append(IExec, &walk->ew_Families, element))
            return End(walk, code, FALSE);
        return TRUE;
    }
    ElementInfo info;
    if (!ClassifyElement(element.ee_Type, &info))
        return TRUE;
    if (info.ei_IsMask && walk->ew_MaskCount < MaskKinds && !MaskSeen(walk, element.ee_Type))
        walk->ew_Masks[walk->ew_MaskCount++] = element;
    if (info.ei_IsImage) {
        if (ULONG code = Append(IExec, &walk->ew_Groups[info.ei_Numbering], element))
            return End(walk, code, FALSE);
    }
    return TRUE;
}

// Reads the next nested family whole: its pictures join the numbering, its
// masks the family's own. A damaged element ends the family quietly, as
// the nested families were skipped before they were read; a failed read
// or seek is the load's failure.
ULONG ReadNextFamily(ElementWalk *walk)
{
    DOSIFace *IDOS = DosOf(walk);
    ExecIFace *IExec = ExecOf(walk);
    const EmblemElement family = walk->ew_Families.el_Items[walk->ew_FamiliesRead++];
    const QUAD end = family.ee_Offset + QUAD(family.ee_Length);
    ElementList groups[NumberingGroups];
    for (ElementList &group : groups)
        StartList(&group);
    ULONG result = 0;
    QUAD at = family.ee_Offset + 8;
    while (result == 0 && at + 8 <= end) {
        UBYTE bytes[8];
        if (!IDOS->ChangeFilePosition(walk->ew_File, at, OFFSET_BEGINNING)) {
            result = IoFailure(IDOS);
            break;
        }
        const LONG got = IDOS->Read(walk->ew_File, bytes, sizeof bytes);
        if (got == -1) {
            result = IoFailure(IDOS);
            break;
        }
        const EmblemElement element = {at, ReadBigEndian32(bytes), ReadBigEndian32(bytes + 4), family.ee_Family,
                                       family.ee_FamilyKind};
        if (got != sizeof bytes || element.ee_Length <= 8 || QUAD(element.ee_Length) > end - at)
            break;
        at += QUAD(element.ee_Length);
        ElementInfo info;
        if (FamilyOf(element.ee_Type) != EMBLEMFAM_Plain || !ClassifyElement(element.ee_Type, &info))
            continue;  // a family in a family is not followed
        if (info.ei_IsMask) {
            bool seen = false;
            for (ULONG i = 0; i < walk->ew_NestedMasks.el_Count; i++) {
                const EmblemElement &mask = walk->ew_NestedMasks.el_Items[i];
                seen = seen || (mask.ee_Family == element.ee_Family && mask.ee_Type == element.ee_Type);
            }
            if (!seen)
                result = Append(IExec, &walk->ew_NestedMasks, element);
        }
        if (result == 0 && info.ei_IsImage)
            result = Append(IExec, &groups[info.ei_Numbering], element);
    }
    for (ElementList &group : groups) {
        if (result == 0)
            result = AppendAll(IExec, &walk->ew_Nested, group);
        FreeList(IExec, &group);
    }
    walk->ew_AtNext = FALSE;
    return result;
}

// Puts the file at the element's payload, having made sure, with check,
// that the header there is the one the directory names. 2009 when it is not.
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

// The element just read by the walk of the file's own elements: the file
// still stands at its payload.
BOOL JustRead(const ElementWalk *walk, const EmblemElement &element)
{
    return element.ee_Family == 0 && !walk->ew_AtNext && walk->ew_End == 0 &&
           walk->ew_Next == element.ee_Offset + QUAD(element.ee_Length);
}

ULONG Found(ElementWalk *walk, const EmblemElement &element, EmblemElement *found)
{
    *found = element;
    return JustRead(walk, element) ? 0 : SeekToPayload(walk, element, FALSE);
}

// A directory handed in is taken only if it could be this file's.
const EmblemDirectory *Plausible(ElementWalk *walk, const EmblemDirectory *known)
{
    if (!known || (known->ed_Flags & ~EMBLEMDF_Damaged) != 0 || known->ed_Pictures > 0x00FFFFFF || known->ed_Masks > 0x00FFFFFF)
        return nullptr;
    if (known->ed_Size != sizeof(EmblemDirectory) + (known->ed_Pictures + known->ed_Masks) * sizeof(EmblemElement))
        return nullptr;
    return WalkFileSize(walk) == known->ed_FileSize ? known : nullptr;
}

// Every element of the file's own, then every family; the result of the
// first that failed.
ULONG ReadEverything(ElementWalk *walk)
{
    while (Step(walk)) {
    }
    if (walk->ew_End != DTERROR_NOT_AVAILABLE)
        return walk->ew_End;
    while (walk->ew_FamiliesRead < walk->ew_Families.el_Count)
        if (ULONG code = ReadNextFamily(walk))
            return code;
    return 0;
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
    for (ElementList &group : walk->ew_Groups)
        StartList(&group);
    walk->ew_MaskCount = 0;
    StartList(&walk->ew_Families);
    walk->ew_FamiliesRead = 0;
    StartList(&walk->ew_Nested);
    StartList(&walk->ew_NestedMasks);
    walk->ew_FileSize = -1;
    walk->ew_Known = Plausible(walk, known);
}

QUAD WalkFileSize(ElementWalk *walk)
{
    if (walk->ew_FileSize == -1)
        walk->ew_FileSize = DosOf(walk)->GetFileSize(walk->ew_File);
    return walk->ew_FileSize;
}

void EndWalk(ElementWalk *walk)
{
    ExecIFace *IExec = ExecOf(walk);
    for (ElementList &group : walk->ew_Groups)
        FreeList(IExec, &group);
    FreeList(IExec, &walk->ew_Families);
    FreeList(IExec, &walk->ew_Nested);
    FreeList(IExec, &walk->ew_NestedMasks);
}

ULONG CountPictures(ElementWalk *walk, ULONG *count)
{
    // What lies before the damage is no count of the file's pictures.
    if (walk->ew_Known && (walk->ew_Known->ed_Flags & EMBLEMDF_Damaged))
        walk->ew_Known = nullptr;
    if (walk->ew_Known) {
        *count = walk->ew_Known->ed_Pictures;
        return 0;
    }
    const ULONG result = ReadEverything(walk);
    if (walk->ew_Counted)
        *count = TopLevelPictures(walk) + walk->ew_Nested.el_Count;
    return result;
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
        walk->ew_Known = nullptr;  // walked as though none had been handed in
    }
    // A classic picture is found as soon as it is seen; the others are
    // numbered only once every picture before them is known.
    const ElementList &classic = walk->ew_Groups[ClassicNumbering];
    while (index >= classic.el_Count && Step(walk)) {
    }
    if (index < classic.el_Count)
        return Found(walk, classic.el_Items[index], found);
    if (walk->ew_End != DTERROR_NOT_AVAILABLE)
        return walk->ew_End;
    ULONG rest = index;
    for (const ElementList &group : walk->ew_Groups) {
        if (rest < group.el_Count)
            return Found(walk, group.el_Items[rest], found);
        rest -= group.el_Count;
    }
    while (rest >= walk->ew_Nested.el_Count && walk->ew_FamiliesRead < walk->ew_Families.el_Count)
        if (ULONG code = ReadNextFamily(walk))
            return code;
    if (rest >= walk->ew_Nested.el_Count)
        return DTERROR_NOT_AVAILABLE;
    return Found(walk, walk->ew_Nested.el_Items[rest], found);
}

ULONG FindMaskElement(ElementWalk *walk, ULONG type, ULONG family, EmblemElement *found)
{
    if (const EmblemDirectory *known = walk->ew_Known) {
        const EmblemElement *masks = DirectoryElements(known) + known->ed_Pictures;
        ULONG i = 0;
        while (i < known->ed_Masks && (masks[i].ee_Type != type || masks[i].ee_Family != family))
            i++;
        if (i == known->ed_Masks)
            return DTERROR_NOT_AVAILABLE;
        const ULONG result = SeekToPayload(walk, masks[i], TRUE);
        if (result != DTERROR_NOT_AVAILABLE) {
            *found = masks[i];
            return result;
        }
        walk->ew_Known = nullptr;
        if (family != 0) {
            if (ULONG code = ReadEverything(walk))
                return code;
        }
    }
    if (family != 0) {
        // The picture's family was read whole before the picture was numbered.
        for (ULONG i = 0; i < walk->ew_NestedMasks.el_Count; i++) {
            const EmblemElement &mask = walk->ew_NestedMasks.el_Items[i];
            if (mask.ee_Family == family && mask.ee_Type == type)
                return Found(walk, mask, found);
        }
        return DTERROR_NOT_AVAILABLE;
    }
    const EmblemElement *mask;
    while (!(mask = MaskSeen(walk, type)) && Step(walk)) {
    }
    if (!mask)
        return walk->ew_End;
    return Found(walk, *mask, found);
}

ULONG MakeDirectory(ElementWalk *walk, EmblemDirectory **directory)
{
    *directory = nullptr;
    // A damaged element ends the file for the directory: every family
    // before it is read, so that its pictures keep the numbers they have
    // once the damage is cut away.
    const BOOL damaged = walk->ew_End == DTERROR_INVALID_DATA;
    if (damaged && !walk->ew_Known) {
        while (walk->ew_FamiliesRead < walk->ew_Families.el_Count)
            if (ReadNextFamily(walk) != 0)
                return 0;
    }
    if (walk->ew_Known || (walk->ew_End != DTERROR_NOT_AVAILABLE && !damaged) ||
        walk->ew_FamiliesRead < walk->ew_Families.el_Count)
        return 0;
    const QUAD fileSize = WalkFileSize(walk);
    if (fileSize == -1)
        return 0;
    const ULONG pictures = TopLevelPictures(walk) + walk->ew_Nested.el_Count;
    const ULONG masks = walk->ew_MaskCount + walk->ew_NestedMasks.el_Count;
    const ULONG size = sizeof(EmblemDirectory) + (pictures + masks) * sizeof(EmblemElement);
    ExecIFace *IExec = ExecOf(walk);
    auto made = static_cast<EmblemDirectory *>(IExec->AllocVec(size, MEMF_ANY));
    if (!made)
        return ERROR_NO_FREE_STORE;
    *made = EmblemDirectory{size, pictures, masks, damaged ? ULONG(EMBLEMDF_Damaged) : 0, fileSize};
    auto out = const_cast<EmblemElement *>(DirectoryElements(made));
    auto copy = [&](const EmblemElement *items, ULONG count) {
        IExec->CopyMem(items, out, count * sizeof(EmblemElement));
        out += count;
    };
    for (const ElementList &group : walk->ew_Groups)
        copy(group.el_Items, group.el_Count);
    copy(walk->ew_Nested.el_Items, walk->ew_Nested.el_Count);
    copy(walk->ew_Masks, walk->ew_MaskCount);
    copy(walk->ew_NestedMasks.el_Items, walk->ew_NestedMasks.el_Count);
    *directory = made;
    return 0;
}
