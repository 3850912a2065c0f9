// How far back a deflate stream reaches: what a reader that sizes its
// window by the zlib header needs, found without inflating a byte.
#pragma once

#include "host/types.h"

// The farthest distance any back-reference of the raw deflate data at
// bytes reaches, 0 for none; -1 when it is no whole, valid deflate stream
// within length, or a reference reaches before the stream's start.
LONG FarthestDistance(const UBYTE *bytes, ULONG length);
