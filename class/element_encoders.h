// The payload of each coding a written element may have but PNG's, made
// from a picture's ARGB pixels into a block that holds the element's header
// too.
#pragma once

#include "class/class_base.h"
#include "format/write_catalogue.h"

struct EncodeRequest {
    UWORD er_Coding;  // a Code value of the write catalogue
    const UBYTE *er_Pixels;  // ARGB
    ULONG er_Width;
    ULONG er_Height;
};

// The element, its 8-byte header left for the caller to fill, in a block for
// FreeVec; 0 or ERROR_NO_FREE_STORE.
ULONG EncodeElement(ClassBase *base, const EncodeRequest *request, UBYTE **element, ULONG *length);
