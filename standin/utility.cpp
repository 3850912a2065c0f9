// utility: walking tag lists, following TAG_MORE, TAG_IGNORE and TAG_SKIP.
#include <strings.h>

#include "standin/internal.h"
#include "standin/libraries.h"
#include "host/utility.h"
#include "standin/services.h"

namespace standin {

const TagItem *NextTagItem(const TagItem **state)
{
    const TagItem *item = *state;
    while (item) {
        switch (item->ti_Tag) {
        case TAG_DONE:
            *state = nullptr;
            return nullptr;
        case TAG_MORE:
            item = reinterpret_cast<const TagItem *>(item->ti_Data);
            continue;
        case TAG_IGNORE:
            item++;
            continue;
        case TAG_SKIP:
            item += item->ti_Data + 1;
            continue;
        default:
            *state = item + 1;
            return item;
        }
    }
    *state = nullptr;
    return nullptr;
}

IPTR GetTagData(Tag tag, IPTR defaultValue, const TagItem *list)
{
    const TagItem *state = list;
    while (const TagItem *item = NextTagItem(&state))
        if (item->ti_Tag == tag)
            return item->ti_Data;
    return defaultValue;
}

// The library's "main" interface: its vectors call the services above.
Interface *MakeUtilityInterface(Library *base)
{
    auto i = NewInterface<UtilityIFace>(base, 1);
    i->vGetTagData = [](UtilityIFace *, Tag tag, IPTR value, const TagItem *list) { return GetTagData(tag, value, list); };
    i->vStricmp = [](UtilityIFace *, CONST_STRPTR a, CONST_STRPTR b) { return LONG(strcasecmp(a, b)); };
    return i;
}

}  // namespace standin
