// What the decoders ask of the object before they hand it pixels.
#pragma once

#include "host/datatypes.h"

// The result of a refusal the object reported: its number, and 103 when it
// gave none, since a refusal must never pass as success.
ULONG RefusalResult(LONG errorLevel, LONG errorNumber);

// Nominal size and the pixel-array source mode, with the object's refusal.
ULONG PreparePixelArray(Class *cl, Object *o, ULONG width, ULONG height);
