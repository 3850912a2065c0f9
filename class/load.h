// The load driver: from the object's file to a decoded picture.
#pragma once

#include "class/picture_preference.h"
#include "format/catalogue.h"
#include "format/emblem_attributes.h"
#include "host/datatypes.h"

struct IconFileHeader {
    ULONG ifh_Magic;   // "icns"
    ULONG ifh_Length;  // read, never trusted: the walk ends at the end of the file
};
static_assert(sizeof(IconFileHeader) == 8);

inline constexpr ULONG IconFileMagic = MAKE_ID('i', 'c', 'n', 's');

// What a load learns beyond the bitmap header, for the class to answer
// programs with.
struct LoadFacts {
    ULONG lf_ElementType;
    ULONG lf_PayloadFormat;
    ULONG lf_Cause;  // with DTERROR_INVALID_DATA: why, an EMBLEMIC_ value
    ULONG lf_Family;  // an EMBLEMFAM_ value
    EmblemElement lf_Element;
    // A PNG payload the picture was decoded from, kept for a write to store
    // as it is (the object's, for FreeVec); NULL for any other.
    UBYTE *lf_Png;
    ULONG lf_PngLength;
    BOOL lf_HeaderOnly;  // the picture's header loaded, not its pixels
};

// What the creator asked for: which picture, where the count goes (NULL:
// not wanted), the file's directory handed in and where to store a new one,
// whether only the picture's header is wanted, and where the payload goes
// once decoded (NULL: not wanted).
struct LoadRequest {
    ULONG lr_Picture;
    PicturePreference lr_Preference;  // where the program named no picture
    ULONG *lr_Count;
    const EmblemDirectory *lr_KnownDirectory;
    EmblemDirectory **lr_MadeDirectory;
    BOOL lr_HeaderOnly;
    UBYTE **lr_Payload;
};

ULONG LoadObject(Class *cl, Object *o, TagItem *attrs, LoadFacts *facts);
// What a load left in the facts freed, as the object goes.
void ReleaseLoadFacts(Class *cl, LoadFacts *facts);
ULONG ReadContainer(Class *cl, Object *o, BPTR fh, BitMapHeader *bmhd, const LoadRequest *request, LoadFacts *facts);
