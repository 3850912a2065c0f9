// Numbers in icns files are big-endian, whatever the host's byte order.
#pragma once

#include "host/types.h"

inline ULONG ReadBigEndian32(const UBYTE *bytes)
{
    return (ULONG(bytes[0]) << 24) | (ULONG(bytes[1]) << 16) | (ULONG(bytes[2]) << 8) | ULONG(bytes[3]);
}
