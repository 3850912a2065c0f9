#ifndef EXEC_TYPES_H
#define EXEC_TYPES_H
/* The stand-in's exec/types.h: the platform's basic types for programs.
   Its interfaces are C++, so a C++ program gets the very types the system
   is built with; a C one (a check of the class's header) the same widths:
   a ULONG is 32 bits on every CPU the stand-in runs on, an IPTR as wide
   as a pointer. */

#ifdef __cplusplus
#include "host/types.h"
#else

typedef unsigned int ULONG;
typedef signed int LONG;
typedef unsigned short UWORD;
typedef signed short WORD;
typedef unsigned char UBYTE;
typedef signed char BYTE;
typedef signed short BOOL;
typedef unsigned long IPTR;
typedef signed long SIPTR;
#ifdef __GNUC__
__extension__ typedef signed long long QUAD;
__extension__ typedef unsigned long long UQUAD;
#else
typedef signed long long QUAD;
typedef unsigned long long UQUAD;
#endif
typedef void *APTR;
typedef const void *CONST_APTR;
typedef char *STRPTR;
typedef const char *CONST_STRPTR;
typedef UBYTE *PLANEPTR;
typedef SIPTR BPTR;

#ifndef TRUE
#define TRUE 1
#define FALSE 0
#endif
#ifndef NULL
#define NULL ((void *)0)
#endif

#define MAKE_ID(a, b, c, d) \
    (((ULONG)(UBYTE)(a) << 24) | ((ULONG)(UBYTE)(b) << 16) | ((ULONG)(UBYTE)(c) << 8) | (ULONG)(UBYTE)(d))

#endif /* __cplusplus */
#endif /* EXEC_TYPES_H */
