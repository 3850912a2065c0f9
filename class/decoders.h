// The element decoders, one for each payload format: the load driver
// chooses one from its table by the format of the payload it has read.
#pragma once

#include "format/catalogue.h"
#include "host/datatypes.h"

// Called with the bitmap header filled for the element and its payload in
// info; the payload stays the caller's unless the decoder frees it and
// clears ei_Data.
typedef ULONG (*ElementDecoder)(Class *cl, Object *o, BPTR fh, BitMapHeader *bmhd, ElementInfo *info);

ULONG DecodeOneBit(Class *cl, Object *o, BPTR fh, BitMapHeader *bmhd, ElementInfo *info);
ULONG DecodeIndexed(Class *cl, Object *o, BPTR fh, BitMapHeader *bmhd, ElementInfo *info);
ULONG DecodeRunLength(Class *cl, Object *o, BPTR fh, BitMapHeader *bmhd, ElementInfo *info);
ULONG DecodeArgb(Class *cl, Object *o, BPTR fh, BitMapHeader *bmhd, ElementInfo *info);
ULONG DecodePng(Class *cl, Object *o, BPTR fh, BitMapHeader *bmhd, ElementInfo *info);
ULONG DecodeJpeg2000(Class *cl, Object *o, BPTR fh, BitMapHeader *bmhd, ElementInfo *info);

// The fill and check of the JPEG 2000 decoder (ArgbFill, ArgbCheck), for
// what only a direct call can show: a buffer of ei_Width x ei_Height ARGB
// pixels from the payload, whose size is the kind's.
ULONG FillFromJpeg2000(Class *cl, BPTR fh, ElementInfo *info, UBYTE *pixels, ULONG pixelCount);
ULONG CheckJpeg2000Payload(ElementInfo *info);
