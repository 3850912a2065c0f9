// The element walk: counts pictures, finds one by index or an element by type.
#pragma once

#include "container/catalogue.h"
#include "host/intuition.h"

struct ElementHeader {
    ULONG eh_Type;
    ULONG eh_Length;  // header included; only values above 8 are valid
};
static_assert(sizeof(ElementHeader) == 8);

// Counting mode with a count pointer; otherwise by type when wantedType is
// non-zero, else by picture index. After a find the file stands at the
// element's payload.
ULONG ScanElements(Class *cl, BPTR fh, ElementHeader *header, ElementInfo *info, ULONG wantedType, ULONG wantedIndex,
                   ULONG *count);
