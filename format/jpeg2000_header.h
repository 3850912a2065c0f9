// What a JP2 payload claims, read from its boxes and its codestream's SIZ
// marker by the system itself, so that no claim reaches the codec's own
// allocations unchecked.
#pragma once

#include "host/types.h"

// True when the payload is a JP2 file whose image is exactly width x
// height: four full-size components (or full-size components that a
// palette maps to four channels), none subsampled, in no more tiles than
// the picture's size calls for.
bool Jpeg2000HeaderFits(const UBYTE *payload, ULONG length, ULONG width, ULONG height);
