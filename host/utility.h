// utility: attribute lists, and strings compared as the platform's
// keywords are.
#pragma once

#include "exec.h"

struct UtilityIFace : Interface {
    IPTR (*vGetTagData)(UtilityIFace *Self, Tag tag, IPTR defaultValue, const TagItem *list);
    LONG (*vStricmp)(UtilityIFace *Self, CONST_STRPTR a, CONST_STRPTR b);

    IPTR GetTagData(Tag tag, IPTR defaultValue, const TagItem *list) { return vGetTagData(this, tag, defaultValue, list); }
    // Below 0, 0 or above 0 as a sorts before, with or after b, letters of
    // either case alike.
    LONG Stricmp(CONST_STRPTR a, CONST_STRPTR b) { return vStricmp(this, a, b); }
};
