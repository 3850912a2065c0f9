#include "codecs/png_filters.h"

namespace {

const ULONG Bpp = 4;

LONG Magnitude(LONG v)
{
    return v < 0 ? -v : v;
}

// Every byte of a minus the same byte of b, eight at a time, no carry
// crossing from one byte into the next.
inline UQUAD SubtractBytes(UQUAD a, UQUAD b)
{
    const UQUAD high = 0x8080808080808080u;
    return ((a | high) - (b & ~high)) ^ ((a ^ ~b) & high);
}

inline UQUAD Load64(const UBYTE *p)
{
    UQUAD v;
    __builtin_memcpy(&v, p, 8);
    return v;
}

inline void Store64(UBYTE *p, UQUAD v)
{
    __builtin_memcpy(p, &v, 8);
}

// row -= above, byte by byte, a word at a time.
void SubtractRow(UBYTE *row, const UBYTE *above, ULONG length)
{
    ULONG i = 0;
    for (; i + 8 <= length; i += 8)
        Store64(row + i, SubtractBytes(Load64(row + i), Load64(above + i)));
    for (; i < length; i++)
        row[i] = UBYTE(row[i] - above[i]);
}

UBYTE PaethPredictor(LONG a, LONG b, LONG c)
{
    const LONG p = a + b - c, pa = Magnitude(p - a), pb = Magnitude(p - b), pc = Magnitude(p - c);
    return UBYTE(pa <= pb && pa <= pc ? a : pb <= pc ? b : c);
}



// One row under filter, into out; no row above the first. A loop for each
// filter, so that the compiler vectorises all but Paeth's.
void ApplyFilter(UBYTE filter, const UBYTE *row, const UBYTE *above, ULONG length, UBYTE *out)
{
    const ULONG lead = length < Bpp ? length : Bpp;
    switch (filter) {
    case PngFilterSub:
        for (ULONG i = 0; i < lead; i++)
            out[i] = row[i];
        for (ULONG i = Bpp; i < length; i++)
            out[i] = UBYTE(row[i] - row[i - Bpp]);
        return;
    case PngFilterUp:
        for (ULONG i = 0; i < length; i++)
            out[i] = UBYTE(row[i] - (above ? above[i] : 0));
        return;
    case PngFilterAverage:
        if (!above) {
            for (ULONG i = 0; i < lead; i++)
                out[i] = row[i];
            for (ULONG i = Bpp; i < length; i++)
                out[i] = UBYTE(row[i] - row[i - Bpp] / 2);
            return;
        }
        for (ULONG i = 0; i < lead; i++)
            out[i] = UBYTE(row[i] - above[i] / 2);
        for (ULONG i = Bpp; i < length; i++)
            out[i] = UBYTE(row[i] - (LONG(row[i - Bpp]) + above[i]) / 2);
        return;
    case PngFilterPaeth:
        for (ULONG i = 0; i < length; i++) {
            const LONG left = i >= Bpp ? row[i - Bpp] : 0, up = above ? above[i] : 0;
            const LONG corner = above && i >= Bpp ? above[i - Bpp] : 0;
            out[i] = UBYTE(row[i] - PaethPredictor(left, up, corner));
        }
        return;
    default:
        for (ULONG i = 0; i < length; i++)
            out[i] = row[i];
    }
}

ULONG Cost(const UBYTE *bytes, ULONG length)
{
    ULONG sum = 0;
    for (ULONG i = 0; i < length; i++)
        sum += ULONG(Magnitude(LONG(BYTE(bytes[i]))));
    return sum;
}

}  // namespace

// Bottom row first, so that the row above is still unfiltered when a row
// is filtered against it.
void FilterRowsUp(UBYTE *rows, ULONG rowBytes, ULONG height)
{
    for (ULONG y = height; y-- > 0;) {
        UBYTE *row = rows + UQUAD(y) * rowBytes;
        row[0] = y ? PngFilterUp : PngFilterNone;
        if (y)
            SubtractRow(row + 1, row - rowBytes + 1, rowBytes - 1);
    }
}

void FilterRowsBy(UBYTE filter, UBYTE *rows, ULONG rowBytes, ULONG height, UBYTE *scratch)
{
    const ULONG length = rowBytes - 1;
    for (ULONG y = height; y-- > 0;) {
        UBYTE *row = rows + UQUAD(y) * rowBytes;
        ApplyFilter(filter, row + 1, y ? row - rowBytes + 1 : nullptr, length, scratch);
        row[0] = filter;
        for (ULONG i = 0; i < length; i++)
            row[1 + i] = scratch[i];
    }
}

void FilterRowsAdaptively(UBYTE *rows, ULONG rowBytes, ULONG height, UBYTE *scratch)
{
    const ULONG length = rowBytes - 1;
    for (ULONG y = height; y-- > 0;) {
        UBYTE *row = rows + UQUAD(y) * rowBytes;
        const UBYTE *above = y ? row - rowBytes + 1 : nullptr;
        ULONG best = 0, bestCost = 0xFFFFFFFFu;
        for (UBYTE f = 0; f < 5; f++) {
            ApplyFilter(f, row + 1, above, length, scratch + f * length);
            const ULONG cost = Cost(scratch + f * length, length);
            if (cost < bestCost)
                best = f, bestCost = cost;
        }
        row[0] = UBYTE(best);
        const UBYTE *chosen = scratch + best * length;
        for (ULONG i = 0; i < length; i++)
            row[1 + i] = chosen[i];
    }
}

// Each filter undone by a loop of its own: "up", the filter writers use
// most, then adds a whole row to a row, which the compiler vectorises.
BOOL UnfilterRows(UBYTE *rows, ULONG rowBytes, ULONG height)
{
    const ULONG length = rowBytes - 1;
    for (ULONG y = 0; y < height; y++) {
        UBYTE *row = rows + UQUAD(y) * rowBytes;
        UBYTE *pixels = row + 1;
        const UBYTE *above = y ? pixels - rowBytes : nullptr;
        switch (row[0]) {
        case PngFilterNone:
            break;
        case PngFilterSub:
            for (ULONG i = Bpp; i < length; i++)
                pixels[i] = UBYTE(pixels[i] + pixels[i - Bpp]);
            break;
        case PngFilterUp:
            if (above)
                for (ULONG i = 0; i < length; i++)
                    pixels[i] = UBYTE(pixels[i] + above[i]);
            break;
        case PngFilterAverage:
            for (ULONG i = 0; i < length; i++) {
                const LONG left = i >= Bpp ? pixels[i - Bpp] : 0, up = above ? above[i] : 0;
                pixels[i] = UBYTE(pixels[i] + (left + up) / 2);
            }
            break;
        case PngFilterPaeth:
            if (!above) {
                // No row above: Paeth predicts the left byte, as Sub does.
                for (ULONG i = Bpp; i < length; i++)
                    pixels[i] = UBYTE(pixels[i] + pixels[i - Bpp]);
                break;
            }
            for (ULONG i = 0; i < Bpp && i < length; i++)
                pixels[i] = UBYTE(pixels[i] + above[i]);
            for (ULONG i = Bpp; i < length; i++) {
                const LONG a = pixels[i - Bpp], b = above[i], c = above[i - Bpp];
                const LONG pa = Magnitude(b - c), pb = Magnitude(a - c), pc = Magnitude(a + b - 2 * c);
                pixels[i] = UBYTE(pixels[i] + (pa <= pb && pa <= pc ? a : pb <= pc ? b : c));
            }
            break;
        default:
            return FALSE;
        }
    }
    return TRUE;
}
