// What the decoders hand the object, and what they ask of it first: the
// nominal size and source mode, the palette, and a picture of ARGB pixels.
#pragma once

#include "format/catalogue.h"
#include "host/datatypes.h"

// The result of a refusal the object reported: its number, and 103 when it
// gave none, since a refusal must never pass as success.
ULONG RefusalResult(LONG errorLevel, LONG errorNumber);

// The payload freed as soon as the decoder is done with it, one buffer less
// meanwhile, unless the creator keeps it.
void ReleasePayload(Class *cl, ElementInfo *info);

// Nominal size and the pixel-array source mode, with the object's refusal.
ULONG PreparePixelArray(Class *cl, Object *o, ULONG width, ULONG height);

// 2, 16 or 256 colours of the classic palettes; any other count sets nothing.
void SetPalette(Class *cl, Object *o, ULONG count);

// What a 32-bit decoder does with its payload: check it from its header
// alone, before anything is made for it (NULL: nothing to check), and fill
// a buffer of pixelCount ARGB pixels, the picture's, from it: a cleared one
// for a fill that may leave pixels unwritten.
typedef ULONG (*ArgbFill)(Class *cl, BPTR fh, ElementInfo *info, UBYTE *pixels, ULONG pixelCount);
typedef ULONG (*ArgbCheck)(ElementInfo *info);
enum class FillCoverage { EveryPixel, MayLeaveGaps };

// Nominal size and mode, the check, and the size of a payload that has a
// size of its own: what a 32-bit decoder does before any pixel.
ULONG PrepareArgb(Class *cl, Object *o, BitMapHeader *bmhd, ElementInfo *info, ArgbCheck check);
// The whole picture's ARGB pixels, to the superclass.
void WriteArgb(Class *cl, Object *o, UBYTE *pixels, ULONG width, ULONG height);

// The path the 32-bit decoders share: PrepareArgb, the pixel buffer, the
// fill, and WriteArgb; a header-only load stops after PrepareArgb.
ULONG DecodeIntoArgb(Class *cl, Object *o, BPTR fh, BitMapHeader *bmhd, ElementInfo *info, ArgbCheck check,
                     ArgbFill fill, FillCoverage coverage);
