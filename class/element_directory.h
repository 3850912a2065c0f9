// The elements of one file as a load learns them: each header read at most
// once, in file order, and only as far as the load needs, so that a bad
// element beyond what is wanted stays unseen. Pictures are numbered as the
// file has always numbered them: the classic types in file order, then the
// newer ones, then those read since; then the pictures of the nested
// families, family by family in file order, each by the same rule.
#pragma once

#include "format/catalogue.h"
#include "format/emblem_attributes.h"
#include "host/intuition.h"

// The mask and partner types: the four one-bit kinds and the four 8-bit masks.
inline constexpr ULONG MaskKinds = 8;

// An element as a walk keeps it: its family is told by the list it is in
// (and, in a nested family's, by where it lies).
struct ListEntry {
    QUAD le_Offset;
    ULONG le_Type;
    ULONG le_Length;
};

// A list that never moves what it holds: the first few elements inline, so
// that a small file allocates nothing, then chunks of a fixed size. A file
// of N elements costs 16 bytes an element while it is walked, no copies as
// it grows, and a directory made from it frees each chunk once copied.
inline constexpr ULONG InlineElements = 16;
inline constexpr ULONG ChunkElements = 2048;
struct ElementList {
    ListEntry el_Inline[InlineElements];
    ListEntry **el_Chunks;
    ULONG el_ChunkSlots;  // room in el_Chunks
    ULONG el_Count;
};

struct ElementWalk {
    Class *ew_Class;
    BPTR ew_File;
    // The file's own elements.
    QUAD ew_Next;      // where the next element header is
    BOOL ew_AtNext;    // the file stands there
    ULONG ew_End;      // 0 while there is more; 2009 after a clean end; else the failure
    ULONG ew_Cause;    // with 2008: why, an EMBLEMIC_ value
    BOOL ew_Counted;   // the end leaves a count: a clean end, or a failed header read
    ElementList ew_Groups[NumberingGroups];
    EmblemElement ew_Masks[MaskKinds];
    ULONG ew_MaskCount;
    // The nested families, read once the file's own elements are all known.
    ElementList ew_Families;     // the family elements, in file order
    ULONG ew_FamiliesRead;
    ElementList ew_Nested;       // their pictures, by number
    ElementList ew_NestedMasks;  // the first of each mask type in each family
    const EmblemDirectory *ew_Known;  // the caller's, until an element in it proves wrong
    QUAD ew_FileSize;  // -1 until asked
};

// The walk is not ready to be moved once started: its lists may point
// into it.
void StartWalk(ElementWalk *walk, Class *cl, BPTR fh, const EmblemDirectory *known);
void EndWalk(ElementWalk *walk);

// Walks to the end. The count is stored at a clean end, and after a failed
// header read with the pictures seen so far; the result is then that
// read's code.
ULONG CountPictures(ElementWalk *walk, ULONG *count);
// The picture's element, with the file standing at its payload; 2009 when
// the file has no such picture.
ULONG FindPicture(ElementWalk *walk, ULONG index, EmblemElement *found);
// The first element of a mask or partner type in file order within the
// family (an ee_Family value), with the file standing at its payload; 2009
// when the family has none.
ULONG FindMaskElement(ElementWalk *walk, ULONG type, ULONG family, EmblemElement *found);
// The file's size, asked of the file once a load; -1 when it gives none.
QUAD WalkFileSize(ElementWalk *walk);
// The whole file's directory, or what lies before the damaged element that
// ended the walk (EMBLEMDF_Damaged), in a block of its own (FreeVec); NULL
// with 0 when the walk read neither itself. The walk's lists are emptied
// into it: nothing may be asked of the walk after this but EndWalk.
ULONG MakeDirectory(ElementWalk *walk, EmblemDirectory **directory);
