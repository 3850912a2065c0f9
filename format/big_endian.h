// Numbers in icns files are big-endian, whatever the host's byte order.
#pragma once

#include "host/types.h"

inline ULONG ReadBigEndian32(const UBYTE *bytes)
{
    return (ULONG(bytes[0]) << 24) | (ULONG(bytes[1]) << 16) | (ULONG(bytes[2]) << 8) | ULONG(bytes[3]);
}

inline void WriteBigEndian32(UBYTE *bytes, ULONG value)
{
    bytes[0] = UBYTE(value >> 24);
    bytes[1] = UBYTE(value >> 16);
    bytes[2] = UBYTE(value >> 8);
    bytes[3] = UBYTE(value);
}
