#ifndef UTILITY_TAGITEM_H
#define UTILITY_TAGITEM_H
/* The stand-in's utility/tagitem.h: tag lists. */

#ifndef EXEC_TYPES_H
#include <exec/types.h>
#endif

#ifdef __cplusplus
#include "host/tags.h"
#else

typedef ULONG Tag;

struct TagItem
{
    Tag ti_Tag;
    IPTR ti_Data;
};

#define TAG_DONE   0UL
#define TAG_END    0UL
#define TAG_IGNORE 1UL
#define TAG_MORE   2UL
#define TAG_SKIP   3UL
#define TAG_USER   0x80000000UL

#endif /* __cplusplus */
#endif /* UTILITY_TAGITEM_H */
