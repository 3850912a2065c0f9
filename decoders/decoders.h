// The element decoders chosen by depth, and the routines they share.
#pragma once

#include "container/catalogue.h"
#include "host/datatypes.h"

ULONG DecodeMonoIcon(Class *cl, Object *o, BPTR fh, BitMapHeader *bmhd, ElementInfo *info);
ULONG DecodeIndexedIcon(Class *cl, Object *o, BPTR fh, BitMapHeader *bmhd, ElementInfo *info);
ULONG DecodeTrueColourIcon(Class *cl, Object *o, BPTR fh, BitMapHeader *bmhd, ElementInfo *info);

// Both touch nothing but their arguments. UnpackChannels: the red, green
// and blue planes of the 32-bit kinds, after an optional leading zero word,
// with opaque alpha; UnpackPlanes: 3 such planes, or 4 with alpha first.
ULONG UnpackChannels(const UBYTE *payload, LONG payloadLength, UBYTE *pixels, LONG pixelCount);
// *missing: how many of the planes' pixels the payload did not reach.
ULONG UnpackPlanes(const UBYTE *payload, LONG payloadLength, UBYTE *pixels, LONG pixelCount, int planes, LONG *missing);

// Fill a buffer of ei_Width x ei_Height ARGB pixels from a JP2 payload, or
// from a PNG payload through the platform's PNG datatype.
ULONG DecodeJpeg2000(ElementInfo *info, UBYTE *pixels);
ULONG DecodePng(Class *cl, ElementInfo *info, UBYTE *pixels);
// What each of them refuses from the payload's header alone, before any
// buffer, object or sample is made for it; 0 when it may go on.
ULONG CheckJpeg2000Payload(const ElementInfo *info);
ULONG CheckPngPayload(const ElementInfo *info);
