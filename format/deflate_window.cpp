#include "format/deflate_window.h"

namespace {

struct Bits {
    const UBYTE *b_Bytes;
    ULONG b_Length;
    ULONG b_At;
    ULONG b_Buffer;
    ULONG b_Count;
    BOOL b_Short;
};

// The next n bits, least significant first; sets b_Short past the end.
ULONG Take(Bits *bits, ULONG n)
{
    while (bits->b_Count < n) {
        if (bits->b_At == bits->b_Length) {
            bits->b_Short = TRUE;
            return 0;
        }
        bits->b_Buffer |= ULONG(bits->b_Bytes[bits->b_At++]) << bits->b_Count;
        bits->b_Count += 8;
    }
    const ULONG value = bits->b_Buffer & ((1u << n) - 1);
    bits->b_Buffer >>= n;
    bits->b_Count -= n;
    return value;
}

// A canonical code: how many codes of each length, and the symbols in
// code order.
struct Code {
    UWORD c_Counts[16];
    UWORD c_Symbols[288];
};

// FALSE when the lengths ask for more codes than there are.
BOOL Build(Code *code, const UBYTE *lengths, ULONG symbols)
{
    for (UWORD &count : code->c_Counts)
        count = 0;
    for (ULONG s = 0; s < symbols; s++)
        code->c_Counts[lengths[s]]++;
    LONG left = 1;
    for (ULONG length = 1; length < 16; length++) {
        left = left * 2 - code->c_Counts[length];
        if (left < 0)
            return FALSE;
    }
    UWORD offsets[16];
    offsets[1] = 0;
    for (ULONG length = 1; length < 15; length++)
        offsets[length + 1] = UWORD(offsets[length] + code->c_Counts[length]);
    for (ULONG s = 0; s < symbols; s++)
        if (lengths[s])
            code->c_Symbols[offsets[lengths[s]]++] = UWORD(s);
    return TRUE;
}

// The next symbol, or -1 for a code the table does not have.
LONG Decode(Bits *bits, const Code *code)
{
    LONG value = 0, first = 0, index = 0;
    for (ULONG length = 1; length < 16; length++) {
        value |= LONG(Take(bits, 1));
        if (bits->b_Short)
            return -1;
        const LONG count = code->c_Counts[length];
        if (value - first < count)
            return code->c_Symbols[index + value - first];
        index += count;
        first = (first + count) << 1;
        value <<= 1;
    }
    return -1;
}

const UWORD LengthBase[29] = {3,  4,  5,  6,  7,  8,  9,  10, 11,  13,  15,  17,  19,  23, 27,
                              31, 35, 43, 51, 59, 67, 83, 99, 115, 131, 163, 195, 227, 258};
const UBYTE LengthExtra[29] = {0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2, 2, 3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5, 0};
const UWORD DistanceBase[30] = {1,   2,   3,   4,   5,   7,    9,    13,   17,   25,   33,   49,   65,    97,    129,
                                193, 257, 385, 513, 769, 1025, 1537, 2049, 3073, 4097, 6145, 8193, 12289, 16385, 24577};
const UBYTE DistanceExtra[30] = {0, 0, 0, 0, 1, 1, 2, 2, 3, 3, 4, 4, 5, 5, 6, 6, 7, 7, 8, 8, 9, 9, 10, 10, 11, 11, 12, 12, 13, 13};

// One block's symbols to its end: the farthest distance into *farthest,
// the bytes it makes added to *made; FALSE for data no inflater takes.
BOOL WalkSymbols(Bits *bits, const Code *literals, const Code *distances, UQUAD *made, ULONG *farthest)
{
    for (;;) {
        const LONG symbol = Decode(bits, literals);
        if (symbol < 0 || symbol > 285)
            return FALSE;
        if (symbol < 256) {
            (*made)++;
            continue;
        }
        if (symbol == 256)
            return TRUE;
        const ULONG length = LengthBase[symbol - 257] + Take(bits, LengthExtra[symbol - 257]);
        const LONG which = Decode(bits, distances);
        if (which < 0 || which > 29 || bits->b_Short)
            return FALSE;
        const ULONG distance = DistanceBase[which] + Take(bits, DistanceExtra[which]);
        if (bits->b_Short || distance > *made)
            return FALSE;
        if (distance > *farthest)
            *farthest = distance;
        *made += length;
    }
}

BOOL FixedCodes(Code *literals, Code *distances)
{
    UBYTE lengths[288];
    for (ULONG s = 0; s < 288; s++)
        lengths[s] = s < 144 ? 8 : s < 256 ? 9 : s < 280 ? 7 : 8;
    if (!Build(literals, lengths, 288))
        return FALSE;
    for (ULONG s = 0; s < 30; s++)
        lengths[s] = 5;
    return Build(distances, lengths, 30);
}

BOOL DynamicCodes(Bits *bits, Code *literals, Code *distances)
{
    static const UBYTE Order[19] = {16, 17, 18, 0, 8, 7, 9, 6, 10, 5, 11, 4, 12, 3, 13, 2, 14, 1, 15};
    const ULONG literalCount = Take(bits, 5) + 257, distanceCount = Take(bits, 5) + 1, lengthCount = Take(bits, 4) + 4;
    if (bits->b_Short || literalCount > 286 || distanceCount > 30)
        return FALSE;
    UBYTE lengths[320] = {};
    for (ULONG i = 0; i < lengthCount; i++)
        lengths[Order[i]] = UBYTE(Take(bits, 3));
    Code lengthCode;
    if (bits->b_Short || !Build(&lengthCode, lengths, 19))
        return FALSE;
    for (ULONG at = 0; at < literalCount + distanceCount;) {
        const LONG symbol = Decode(bits, &lengthCode);
        if (symbol < 0)
            return FALSE;
        if (symbol < 16) {
            lengths[at++] = UBYTE(symbol);
            continue;
        }
        UBYTE repeated = 0;
        ULONG times;
        if (symbol == 16) {
            if (at == 0)
                return FALSE;
            repeated = lengths[at - 1];
            times = 3 + Take(bits, 2);
        } else {
            times = symbol == 17 ? 3 + Take(bits, 3) : 11 + Take(bits, 7);
        }
        if (bits->b_Short || at + times > literalCount + distanceCount)
            return FALSE;
        while (times--)
            lengths[at++] = repeated;
    }
    // No block ends without its end-of-block code.
    return lengths[256] != 0 && Build(literals, lengths, literalCount) &&
           Build(distances, lengths + literalCount, distanceCount);
}

}  // namespace

LONG FarthestDistance(const UBYTE *bytes, ULONG length)
{
    Bits bits = {bytes, length, 0, 0, 0, FALSE};
    UQUAD made = 0;
    ULONG farthest = 0;
    for (BOOL last = FALSE; !last;) {
        last = Take(&bits, 1) != 0;
        const ULONG type = Take(&bits, 2);
        if (bits.b_Short)
            return -1;
        if (type == 0) {
            // Stored: from the next byte, its length and that length's complement.
            bits.b_Buffer = 0;
            bits.b_Count = 0;
            if (length - bits.b_At < 4)
                return -1;
            const ULONG stored = ULONG(bytes[bits.b_At]) | ULONG(bytes[bits.b_At + 1]) << 8;
            const ULONG complement = ULONG(bytes[bits.b_At + 2]) | ULONG(bytes[bits.b_At + 3]) << 8;
            bits.b_At += 4;
            if (stored != (~complement & 0xFFFF) || length - bits.b_At < stored)
                return -1;
            bits.b_At += stored;
            made += stored;
            continue;
        }
        Code literals, distances;
        if (type == 3 || !(type == 1 ? FixedCodes(&literals, &distances) : DynamicCodes(&bits, &literals, &distances)) ||
            !WalkSymbols(&bits, &literals, &distances, &made, &farthest))
            return -1;
    }
    return LONG(farthest);
}
