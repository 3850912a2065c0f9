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
    list->el_Chunks = nullptr;
    list->el_ChunkSlots = 0;
    list->el_Count = 0;
}

ULONG ChunksOf(const ElementList &list)
{
    return list.el_Count <= InlineElements ? 0 : (list.el_Count - InlineElements + ChunkElements - 1) / ChunkElements;
}

void FreeList(ExecIFace *IExec, ElementList *list)
{
    for (ULONG c = 0; c < ChunksOf(*list); c++)
        IExec->FreeVec(list->el_Chunks[c]);
    IExec->FreeVec(list->el_Chunks);
    StartList(list);
}

const ListEntry &EntryAt(const ElementList &list, ULONG i)
{
    if (i < InlineElements)
        return list.el_Inline[i];
    i -= InlineElements;
    return list.el_Chunks[i / ChunkElements][i % ChunkElements];
}

ULONG Append(ExecIFace *IExec, ElementList *list, const ListEntry &entry)
{
    const ULONG count = list->el_Count;
    if (count < InlineElements) {
        list->el_Inline[list->el_Count++] = entry;
        return 0;
    }
    const ULONG at = count - InlineElements;
    if (at % ChunkElements == 0) {
        if (count == 0xFFFFFFFF)
            return ERROR_NO_FREE_STORE;
        const ULONG chunk = at / ChunkElements;
        if (chunk == list->el_ChunkSlots) {
            // Only the chunks' addresses are copied as the list grows.
            const ULONG slots = list->el_ChunkSlots ? list->el_ChunkSlots * 2 : 16;
            auto chunks = static_cast<ListEntry **>(IExec->AllocVec(slots * sizeof(ListEntry *), MEMF_ANY));
            if (!chunks)
                return ERROR_NO_FREE_STORE;
            if (list->el_Chunks)
                IExec->CopyMem(list->el_Chunks, chunks, chunk * sizeof(ListEntry *));
            IExec->FreeVec(list->el_Chunks);
            list->el_Chunks = chunks;
            list->el_ChunkSlots = slots;
        }
        list->el_Chunks[chunk] = static_cast<ListEntry *>(IExec->AllocVec(ChunkElements * sizeof(ListEntry), MEMF_ANY));
        if (!list->el_Chunks[chunk])
            return ERROR_NO_FREE_STORE;
    }
    list->el_Chunks[at / ChunkElements][at % ChunkElements] = entry;
    list->el_Count++;
    return 0;
}

ULONG Append(ExecIFace *IExec, ElementList *list, const EmblemElement &element)
{
    return Append(IExec, list, ListEntry{element.ee_Offset, element.ee_Type, element.ee_Length});
}

ULONG AppendAll(ExecIFace *IExec, ElementList *list, const ElementList &more)
{
    for (ULONG i = 0; i < more.el_Count; i++)
        if (ULONG code = Append(IExec, list, EntryAt(more, i)))
            return code;
    return 0;
}

// The nth family element (n from 1, as ee_Family counts).
EmblemElement FamilyElement(const ElementWalk *walk, ULONG n)
{
    const ListEntry &entry = EntryAt(walk->ew_Families, n - 1);
    return {entry.le_Offset, entry.le_Type, entry.le_Length, n, FamilyOf(entry.le_Type)};
}

// An element of the file's own, or, with nested, of the family it lies in:
// the families are in file order, so the last that begins before it.
EmblemElement ElementAt(const ElementWalk *walk, const ElementList &list, ULONG i, BOOL nested)
{
    const ListEntry &entry = EntryAt(list, i);
    if (!nested)
        return {entry.le_Offset, entry.le_Type, entry.le_Length, 0, EMBLEMFAM_Plain};
    ULONG low = 0, high = walk->ew_Families.el_Count;
    while (low < high) {
        const ULONG middle = low + (high - low) / 2;
        if (EntryAt(walk->ew_Families, middle).le_Offset < entry.le_Offset)
            low = middle + 1;
        else
            high = middle;
    }
    if (low == 0)
        return {entry.le_Offset, entry.le_Type, entry.le_Length, 0, EMBLEMFAM_Plain};
    const EmblemElement family = FamilyElement(walk, low);
    return {entry.le_Offset, entry.le_Type, entry.le_Length, family.ee_Family, family.ee_FamilyKind};
}

enum class ListOf { OwnElements, Nested, Families };

// Copies the list's elements to out as the directory holds them, freeing
// each chunk once copied, so that a list and the directory made from it
// are not both held whole; the list is left empty. Where the next go.
EmblemElement *MoveOut(ElementWalk *walk, ElementList *list, ListOf what, EmblemElement *out)
{
    ExecIFace *IExec = ExecOf(walk);
    for (ULONG i = 0; i < list->el_Count; i++) {
        *out++ = what == ListOf::Families ? FamilyElement(walk, i + 1) : ElementAt(walk, *list, i, what == ListOf::Nested);
        // A chunk is done with once its last element is out; the families
        // go last, since the nested elements are placed by them.
        if (i >= InlineElements && (i - InlineElements) % ChunkElements == ChunkElements - 1) {
            IExec->FreeVec(list->el_Chunks[(i - InlineElements) / ChunkElements]);
            list->el_Chunks[(i - InlineElements) / ChunkElements] = nullptr;
        }
    }
    for (ULONG c = 0; c < ChunksOf(*list); c++)
        IExec->FreeVec(list->el_Chunks[c]);
    IExec->FreeVec(list->el_Chunks);
    StartList(list);
    return out;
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
    const EmblemElement family = FamilyElement(walk, ++walk->ew_FamiliesRead);
    const QUAD end = family.ee_Offset + QUAD(family.ee_Length);
    ElementList groups[NumberingGroups];
    for (ElementList &group : groups)
        StartList(&group);
    ULONG result = 0;
    // The family's masks are the last appended: a family holds a few.
    const ULONG firstMask = walk->ew_NestedMasks.el_Count;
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
            for (ULONG i = firstMask; i < walk->ew_NestedMasks.el_Count; i++)
                seen = seen || EntryAt(walk->ew_NestedMasks, i).le_Type == element.ee_Type;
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

// The most elements of each kind a directory holds; more is not made, nor
// taken, so that its size is never past what 32 bits count.
const ULONG MostInDirectory = 0x00FFFFFF;

// A directory handed in is taken only if it could be this file's.
const EmblemDirectory *Plausible(ElementWalk *walk, const EmblemDirectory *known)
{
    if (!known || (known->ed_Flags & ~EMBLEMDF_Damaged) != 0 || known->ed_Reserved != 0 ||
        known->ed_Pictures > MostInDirectory || known->ed_Masks > MostInDirectory || known->ed_Families > MostInDirectory)
        return nullptr;
    const UQUAD elements = UQUAD(known->ed_Pictures) + known->ed_Masks + known->ed_Families;
    if (known->ed_Size != sizeof(EmblemDirectory) + elements * sizeof(EmblemElement))
        return nullptr;
    return WalkFileSize(walk) == known->ed_FileSize ? known : nullptr;
}

const EmblemElement *KnownMasks(const EmblemDirectory *known)
{
    return DirectoryElements(known) + known->ed_Pictures;
}

const EmblemElement *KnownFamilies(const EmblemDirectory *known)
{
    return KnownMasks(known) + known->ed_Masks;
}

// Whether the element lies inside the file, clear of its first header.
BOOL InsideFile(const EmblemElement &element, QUAD size)
{
    return element.ee_Offset >= FirstElement && element.ee_Length > 8 && element.ee_Offset <= size - QUAD(element.ee_Length);
}

BOOL Within(const EmblemElement &inner, const EmblemElement &outer)
{
    return inner.ee_Offset >= outer.ee_Offset + 8 &&
           inner.ee_Offset + QUAD(inner.ee_Length) <= outer.ee_Offset + QUAD(outer.ee_Length);
}

// Whether an element the caller's directory names could be what it says,
// before any of it is used: a picture or mask of a type the catalogue
// knows, inside the file, of a family kind there is; a nested one inside
// its family's element, whose header the file still holds there; one of
// the file's own inside none of the families. Its own header is compared
// with the file when the file is put at it.
BOOL Credible(ElementWalk *walk, const EmblemElement &element, BOOL mask)
{
    const EmblemDirectory *known = walk->ew_Known;
    const QUAD size = known->ed_FileSize;
    ElementInfo info;
    if (!ClassifyElement(element.ee_Type, &info) || !(mask ? info.ei_IsMask : info.ei_IsImage) || !InsideFile(element, size))
        return FALSE;
    if (element.ee_FamilyKind > EMBLEMFAM_Dark || (element.ee_Family == 0) != (element.ee_FamilyKind == EMBLEMFAM_Plain))
        return FALSE;
    const EmblemElement *families = KnownFamilies(known);
    if (element.ee_Family == 0) {
        // The families lie in file order: the last that begins before the
        // element is the only one that could hold it.
        ULONG low = 0, high = known->ed_Families;
        while (low < high) {
            const ULONG middle = low + (high - low) / 2;
            if (families[middle].ee_Offset < element.ee_Offset)
                low = middle + 1;
            else
                high = middle;
        }
        return low == 0 || !Within(element, families[low - 1]);
    }
    if (element.ee_Family > known->ed_Families)
        return FALSE;
    const EmblemElement &family = families[element.ee_Family - 1];
    if (family.ee_Family != element.ee_Family || family.ee_FamilyKind != element.ee_FamilyKind ||
        FamilyOf(family.ee_Type) != family.ee_FamilyKind || !InsideFile(family, size) || !Within(element, family))
        return FALSE;
    DOSIFace *IDOS = DosOf(walk);
    UBYTE bytes[8];
    walk->ew_AtNext = FALSE;
    return IDOS->ChangeFilePosition(walk->ew_File, family.ee_Offset, OFFSET_BEGINNING) &&
           IDOS->Read(walk->ew_File, bytes, sizeof bytes) == sizeof bytes && ReadBigEndian32(bytes) == family.ee_Type &&
           ReadBigEndian32(bytes + 4) == family.ee_Length;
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
        const EmblemElement &element = DirectoryElements(known)[index];
        const ULONG result = Credible(walk, element, FALSE) ? SeekToPayload(walk, element, TRUE) : DTERROR_NOT_AVAILABLE;
        if (result != DTERROR_NOT_AVAILABLE) {
            *found = element;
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
        return Found(walk, ElementAt(walk, classic, index, FALSE), found);
    if (walk->ew_End != DTERROR_NOT_AVAILABLE)
        return walk->ew_End;
    ULONG rest = index;
    for (const ElementList &group : walk->ew_Groups) {
        if (rest < group.el_Count)
            return Found(walk, ElementAt(walk, group, rest, FALSE), found);
        rest -= group.el_Count;
    }
    while (rest >= walk->ew_Nested.el_Count && walk->ew_FamiliesRead < walk->ew_Families.el_Count)
        if (ULONG code = ReadNextFamily(walk))
            return code;
    if (rest >= walk->ew_Nested.el_Count)
        return DTERROR_NOT_AVAILABLE;
    return Found(walk, ElementAt(walk, walk->ew_Nested, rest, TRUE), found);
}

ULONG FindMaskElement(ElementWalk *walk, ULONG type, ULONG family, EmblemElement *found)
{
    if (const EmblemDirectory *known = walk->ew_Known) {
        // The masks lie family by family: the family's few found by halves,
        // the masks on either side of them credible too, so that a mask
        // moved out of its family is not taken for none.
        const EmblemElement *masks = KnownMasks(known);
        ULONG first = 0, high = known->ed_Masks;
        while (first < high) {
            const ULONG middle = first + (high - first) / 2;
            if (masks[middle].ee_Family < family)
                first = middle + 1;
            else
                high = middle;
        }
        ULONG end = first;
        while (end < known->ed_Masks && masks[end].ee_Family == family && end - first <= MaskKinds)
            end++;
        BOOL credible = end - first <= MaskKinds;
        if (credible && first > 0)
            credible = Credible(walk, masks[first - 1], TRUE);
        if (credible && end < known->ed_Masks)
            credible = Credible(walk, masks[end], TRUE);
        ULONG i = first;
        while (i < end && masks[i].ee_Type != type)
            i++;
        ULONG result = DTERROR_NOT_AVAILABLE;
        if (credible && i == end)
            return DTERROR_NOT_AVAILABLE;
        if (credible && Credible(walk, masks[i], TRUE))
            result = SeekToPayload(walk, masks[i], TRUE);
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
            const EmblemElement mask = ElementAt(walk, walk->ew_NestedMasks, i, TRUE);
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
    const ULONG families = walk->ew_Families.el_Count;
    if (pictures > MostInDirectory || masks > MostInDirectory || families > MostInDirectory)
        return 0;
    const ULONG size = ULONG(sizeof(EmblemDirectory) + (UQUAD(pictures) + masks + families) * sizeof(EmblemElement));
    ExecIFace *IExec = ExecOf(walk);
    auto made = static_cast<EmblemDirectory *>(IExec->AllocVec(size, MEMF_ANY));
    if (!made)
        return ERROR_NO_FREE_STORE;
    *made = EmblemDirectory{size, pictures, masks, families, damaged ? ULONG(EMBLEMDF_Damaged) : 0, 0, fileSize};
    // The walk ends here: its lists are emptied into the directory.
    auto out = const_cast<EmblemElement *>(DirectoryElements(made));
    for (ElementList &group : walk->ew_Groups)
        out = MoveOut(walk, &group, ListOf::OwnElements, out);
    out = MoveOut(walk, &walk->ew_Nested, ListOf::Nested, out);
    IExec->CopyMem(walk->ew_Masks, out, walk->ew_MaskCount * sizeof(EmblemElement));
    out = MoveOut(walk, &walk->ew_NestedMasks, ListOf::Nested, out + walk->ew_MaskCount);
    MoveOut(walk, &walk->ew_Families, ListOf::Families, out);
    *directory = made;
    return 0;
}
