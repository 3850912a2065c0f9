// PNG's row filters for 8-bit RGBA rows laid out as PNG stores them: each
// row its filter byte and then its pixels, height rows of rowBytes bytes.
// Each touches nothing but its arguments.
#pragma once

#include "host/types.h"

enum : UBYTE { PngFilterNone = 0, PngFilterSub = 1, PngFilterUp = 2, PngFilterAverage = 3, PngFilterPaeth = 4 };

// Every row filtered "up" (the first "none"), in place: the fastest filter
// that pays on icons.
void FilterRowsUp(UBYTE *rows, ULONG rowBytes, ULONG height);

// The working space FilterRowsAdaptively needs.
constexpr ULONG AdaptiveFilterScratchBytes(ULONG rowBytes)
{
    return 5 * (rowBytes - 1);
}
// Every row by the one filter, in place; scratch holds a row.
void FilterRowsBy(UBYTE filter, UBYTE *rows, ULONG rowBytes, ULONG height, UBYTE *scratch);

// Each row by whichever of the five filters makes the bytes whose signed
// values sum smallest in magnitude (the usual heuristic), in place.
void FilterRowsAdaptively(UBYTE *rows, ULONG rowBytes, ULONG height, UBYTE *scratch);

// The filters undone, in place; FALSE when a row's filter byte is none of
// the five.
BOOL UnfilterRows(UBYTE *rows, ULONG rowBytes, ULONG height);
