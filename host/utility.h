// utility: attribute lists.
#pragma once

#include "exec.h"

struct UtilityIFace : Interface {
    IPTR (*vGetTagData)(UtilityIFace *Self, Tag tag, IPTR defaultValue, const TagItem *list);

    IPTR GetTagData(Tag tag, IPTR defaultValue, const TagItem *list) { return vGetTagData(this, tag, defaultValue, list); }
};
