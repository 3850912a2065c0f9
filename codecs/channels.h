// The run-length planes of the 32-bit kinds. Both touch nothing but their
// arguments.
#pragma once

#include "host/datatypes.h"

// The red, green and blue planes of the 32-bit kinds, after an optional
// leading zero word, with opaque alpha.
ULONG UnpackChannels(const UBYTE *payload, LONG payloadLength, UBYTE *pixels, LONG pixelCount);
// 3 such planes, or 4 with alpha first; *missing: how many of the planes'
// pixels the payload did not reach.
ULONG UnpackPlanes(const UBYTE *payload, LONG payloadLength, UBYTE *pixels, LONG pixelCount, int planes, LONG *missing);
