#include "codecs/indexes.h"

void ExpandNibbles(const UBYTE *source, ULONG bytes, UBYTE *indexes)
{
    for (ULONG i = 0; i < bytes; i++) {
        *indexes++ = source[i] >> 4;
        *indexes++ = source[i] & 0x0F;
    }
}
