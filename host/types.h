// The platform's basic types. Fixed widths for everything that has a size
// on the platform; pointer-sized values (tag data, method results) use IPTR,
// which is a ULONG on the platform's own 32-bit CPU.
#pragma once

// Stands for the platform's <exec/types.h>: a header that includes that one
// behind its guard takes this instead.
#define EXEC_TYPES_H

#include <cstddef>
#include <cstdint>

typedef uint32_t ULONG;
typedef int32_t LONG;
typedef uint16_t UWORD;
typedef int16_t WORD;
typedef uint8_t UBYTE;
typedef int8_t BYTE;
typedef int16_t BOOL;
typedef uintptr_t IPTR;
typedef intptr_t SIPTR;
typedef int64_t QUAD;
typedef uint64_t UQUAD;
typedef void *APTR;
typedef const void *CONST_APTR;
typedef char *STRPTR;
typedef const char *CONST_STRPTR;
typedef UBYTE *PLANEPTR;

// A BCPL pointer: a longword address shifted right by two.
typedef SIPTR BPTR;
#define BNULL ((BPTR)0)

template <typename T>
inline T *BADDR(BPTR b) { return reinterpret_cast<T *>(static_cast<IPTR>(b) << 2); }
inline BPTR MKBADDR(const void *p) { return static_cast<BPTR>(reinterpret_cast<IPTR>(p) >> 2); }

#ifndef TRUE
#define TRUE 1
#define FALSE 0
#endif

// Four characters as one big-endian value, the first in the high byte.
constexpr ULONG MAKE_ID(char a, char b, char c, char d)
{
    return (ULONG(UBYTE(a)) << 24) | (ULONG(UBYTE(b)) << 16) | (ULONG(UBYTE(c)) << 8) | ULONG(UBYTE(d));
}

// The platform's records are packed to two bytes; on other hosts they keep
// the native layout, since no file or peer sees them.
#if defined(__amigaos4__)
#define HOST_PACKED_BEGIN _Pragma("pack(push, 2)")
#define HOST_PACKED_END _Pragma("pack(pop)")
#else
#define HOST_PACKED_BEGIN
#define HOST_PACKED_END
#endif
