// What a JP2 payload claims, read from its boxes and its codestream's SIZ
// marker by the system itself, so that no claim reaches the codec's own
// allocations unchecked.
#pragma once

#include "host/types.h"

// True when the payload is a JP2 file of four components of the image's
// size (or components of that size that a palette maps to four channels),
// none subsampled, its image header box and codestream of one size, in no
// more tiles than that size calls for; the size is then in width, height.
bool Jpeg2000HeaderSize(const UBYTE *payload, ULONG length, ULONG *width, ULONG *height);
