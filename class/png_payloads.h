// PNG payloads for writing, through the class's own deflate: a
// picture's pixels encoded, and a PNG checked before it is stored as it is.
#pragma once

#include "class/class_base.h"
#include "class/deflate.h"

// An 8-bit RGBA PNG of width x height ARGB pixels deflated by the
// compressor, the colour chunks given (CopyColourChunks) before its image,
// into a block for FreeVec after room for an element header of 8 bytes; 0,
// or ERROR_NO_FREE_STORE. Each row is filtered by the filter that suits
// it; with a trial compressor, every row by each of the five filters and
// that choice are each deflated by it first, and the fewest bytes' way is
// taken.
ULONG EncodePngElement(ClassBase *base, DeflateCompressor *compressor, DeflateCompressor *trial, const UBYTE *argb,
                       ULONG width, ULONG height, const UBYTE *colour, ULONG colourLength, UBYTE **element,
                       ULONG *length);

// The colour chunks of a PNG (CopyColourChunks), into a block for FreeVec
// (NULL and 0 when it has none); 0, or ERROR_NO_FREE_STORE, also when
// memory to check a profile was short.
ULONG ColourChunksOf(ClassBase *base, const UBYTE *png, ULONG length, UBYTE **chunks, ULONG *chunksLength);

// Whether png is whole, valid, of the rules a stored PNG keeps (WalkRgba8Png)
// and decodes to exactly the ARGB pixels. FALSE also when memory for the
// check is short: the picture is then encoded, not stored unchecked.
BOOL PngHoldsPicture(ClassBase *base, const UBYTE *png, ULONG length, const UBYTE *argb, ULONG width, ULONG height);

// Whether png is whole, valid and of those rules, its one stream inflating
// to exactly its rows, each of a filter PNG has: one pass, no pixels made,
// for a PNG given as the picture itself. FALSE also when memory is short.
BOOL PngIsWhole(ClassBase *base, const UBYTE *png, ULONG length, ULONG width, ULONG height);

// The levels PNG elements are deflated at: by default, and the strongest;
// and the one the smallest's filter strategies are tried at, whose ranking
// of them is the strongest's far more often than a fast level's.
inline constexpr LONG PngDeflateLevel = 9;
inline constexpr LONG PngSmallestLevel = 13;
inline constexpr LONG PngTrialLevel = 9;
