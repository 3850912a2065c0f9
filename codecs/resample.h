// Scaling a picture of four 8-bit channels with a Lanczos-3 filter in
// premultiplied alpha, so that the colour of transparent pixels never
// bleeds into the edge of the drawing. Done in the same fixed-point steps
// as Pillow's LANCZOS (coefficients of 22 fractional bits, the horizontal
// pass first, each pass rounded to 8 bits), so that both make the same
// icons. The rows of the horizontal pass are made as the vertical pass
// needs them, a window of them at a time: the work space grows with the
// picture made, never with the source. Touches nothing but its arguments.
#pragma once

#include "host/types.h"

// The work space, in bytes, that a picture of width x height made
// toWidth x toHeight needs; 0 when it would not fit in a ULONG.
ULONG ResizeScratchBytes(ULONG width, ULONG height, ULONG toWidth, ULONG toHeight);

// A source row's colour multiplied by its alpha, as the resize takes it.
void PremultiplyRow(const UBYTE *in, ULONG width, ULONG alphaAt, UBYTE *out);

// A resize that takes its source a row at a time, so that several sizes
// can be made in one pass over a source that is never whole in memory:
// begun with the work space, then given each source row in order,
// premultiplied; each output row is in out once the last source row it
// needs has been given, and all are once every row has been.
void ResizeBegin(ULONG width, ULONG height, UBYTE *out, ULONG toWidth, ULONG toHeight, ULONG alphaAt, APTR scratch);
void ResizeTakeRow(const UBYTE *premultiplied, APTR scratch);

// Makes the toWidth x toHeight picture of the width x height pixels at in,
// each four bytes with its alpha at byte alphaAt (0 for ARGB, 3 for RGBA),
// into out, the same layout. scratch holds ResizeScratchBytes, 8-byte
// aligned.
void ResizePixels(const UBYTE *in, ULONG width, ULONG height, UBYTE *out, ULONG toWidth, ULONG toHeight, ULONG alphaAt,
                  APTR scratch);
