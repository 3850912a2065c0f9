/* The class's header as a C program on the platform sees it, through the
   stand-in's C headers: its values, sizes and offsets, for a test to hold
   against the system's own view. */
#include <stddef.h>

#include <datatypes/emblemclass.h>

#define EMBLEM_VALUE(name) (unsigned long)(name),
#define EMBLEM_SIZE(record) (unsigned long)sizeof(struct record),
#define EMBLEM_OFFSET(record, field) (unsigned long)offsetof(struct record, field),
const unsigned long EmblemCView[] = {
#include "public_values.h"
};
#undef EMBLEM_VALUE
#undef EMBLEM_SIZE
#undef EMBLEM_OFFSET

const unsigned long EmblemCViewCount = sizeof EmblemCView / sizeof EmblemCView[0];
