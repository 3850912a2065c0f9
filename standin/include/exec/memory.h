#ifndef EXEC_MEMORY_H
#define EXEC_MEMORY_H
/* The stand-in's exec/memory.h: the kinds of memory AllocVec gives. */

#ifndef EXEC_TYPES_H
#include <exec/types.h>
#endif

#ifdef __cplusplus
#include "host/exec.h"
#else
#define MEMF_ANY    0UL
#define MEMF_SHARED (1UL << 12)
#define MEMF_CLEAR  (1UL << 16)
#endif

#endif /* EXEC_MEMORY_H */
