// The element decoders chosen by depth, and the routines they share.
#pragma once

#include "container/catalogue.h"
#include "host/datatypes.h"

ULONG DecodeMonoIcon(Class *cl, Object *o, BPTR fh, BitMapHeader *bmhd, ElementInfo *info);
ULONG DecodeIndexedIcon(Class *cl, Object *o, BPTR fh, BitMapHeader *bmhd, ElementInfo *info);
ULONG DecodeTrueColourIcon(Class *cl, Object *o, BPTR fh, BitMapHeader *bmhd, ElementInfo *info);

// Touches nothing but its arguments.
ULONG UnpackChannels(const UBYTE *payload, LONG payloadLength, UBYTE *pixels, LONG pixelCount);

// Fills a buffer of ei_Width x ei_Height ARGB pixels from a JP2 payload.
ULONG DecodeJpeg2000(ElementInfo *info, UBYTE *pixels);
