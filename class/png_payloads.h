// PNG payloads for writing, through the optional deflate library: a
// picture's pixels encoded, and a PNG checked before it is stored as it is.
#pragma once

#include "class/class_base.h"

// An 8-bit RGBA PNG of width x height ARGB pixels, each row filtered by the
// filter that suits it and deflated by the compressor, into a
// block for FreeVec after room for an element header of 8 bytes; 0, or
// ERROR_NO_FREE_STORE.
ULONG EncodePngElement(ClassBase *base, DeflateCompressor *compressor, const UBYTE *argb, ULONG width, ULONG height,
                       UBYTE **element, ULONG *length);

// Whether png is whole, valid, of the rules a stored PNG keeps (WalkRgba8Png)
// and decodes to exactly the ARGB pixels. FALSE also when memory for the
// check is short: the picture is then encoded, not stored unchecked.
BOOL PngHoldsPicture(ClassBase *base, const UBYTE *png, ULONG length, const UBYTE *argb, ULONG width, ULONG height);

// The levels PNG elements are deflated at: by default, and the strongest.
inline constexpr LONG PngDeflateLevel = 9;
inline constexpr LONG PngSmallestLevel = 12;
