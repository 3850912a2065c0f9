#ifndef INTUITION_CLASSUSR_H
#define INTUITION_CLASSUSR_H
/* The stand-in's intuition/classusr.h: objects and messages. */

#ifndef UTILITY_TAGITEM_H
#include <utility/tagitem.h>
#endif

#ifdef __cplusplus
#include "host/intuition.h"
#else

typedef ULONG Object;

typedef struct
{
    ULONG MethodID;
} *Msg;

#define OM_NEW     0x101UL
#define OM_DISPOSE 0x102UL
#define OM_SET     0x103UL
#define OM_GET     0x104UL

#endif /* __cplusplus */
#endif /* INTUITION_CLASSUSR_H */
