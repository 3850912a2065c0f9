// The colour indexes of the 4- and 8-bit kinds: an 8-bit payload is the
// index array itself; a 4-bit one holds two per byte.
#pragma once

#include "host/types.h"

// One index per pixel from bytes of two, the left pixel in the high nibble.
void ExpandNibbles(const UBYTE *source, ULONG bytes, UBYTE *indexes);
