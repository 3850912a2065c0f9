// The fewest bytes, found from the end of the channel back: cost[i] is the
// least a packing of samples i onwards takes, the packet that starts there
// the one that reaches it. A literal from i to j costs 1 + (j - i) on top of
// cost[j], a run 2; both minima over a sliding window of j are kept in
// monotone queues, so the whole channel costs time in proportion to its
// length rather than to 128 times it.
#include "codecs/channel_packer.h"

namespace {

const ULONG LongestLiteral = 128, LongestRun = 130, ShortestRun = 3;

// Indexes into cost, their keys rising from head to tail; the window moves
// towards the start, so the newest index is the lowest and the oldest, at
// the head, the first to leave.
struct MinimumQueue {
    ULONG *slots;
    ULONG head, tail;

    template <typename Key>
    void Push(ULONG index, Key key)
    {
        while (tail > head && key(slots[tail - 1]) >= key(index))
            tail--;
        slots[tail++] = index;
    }
    void DropAbove(ULONG last)
    {
        while (tail > head && slots[head] > last)
            head++;
    }
    bool Empty() const { return tail == head; }
    ULONG Front() const { return slots[head]; }
};

}  // namespace

ULONG PackChannel(const UBYTE *samples, ULONG count, ULONG stride, UBYTE *out, APTR scratch)
{
    if (count == 0)
        return 0;
    ULONG *cost = static_cast<ULONG *>(scratch);
    MinimumQueue literals = {cost + (count + 1), 0, 0};
    MinimumQueue runs = {cost + 2 * (count + 1), 0, 0};
    // The packet header that starts at each sample: what the packing writes.
    UBYTE *header = reinterpret_cast<UBYTE *>(cost + 3 * (count + 1));
    auto literalKey = [cost](ULONG j) { return j + cost[j]; };
    auto runKey = [cost](ULONG j) { return cost[j]; };

    cost[count] = 0;
    ULONG blockEnd = count;  // the end of the block of equal samples i lies in
    for (ULONG i = count; i-- > 0;) {
        literals.Push(i + 1, literalKey);
        literals.DropAbove(i + LongestLiteral);
        ULONG end = literals.Front();
        ULONG best = 1 + literalKey(end) - i;
        UBYTE chosen = UBYTE(end - i - 1);

        if (i + 1 < count && samples[i * stride] != samples[(i + 1) * stride]) {
            blockEnd = i + 1;
            runs.head = runs.tail = 0;
        }
        if (blockEnd - i >= ShortestRun) {
            runs.Push(i + ShortestRun, runKey);
            runs.DropAbove(i + LongestRun);
            end = runs.Front();
            if (2 + cost[end] <= best) {
                best = 2 + cost[end];
                chosen = UBYTE(0x80 + (end - i) - ShortestRun);
            }
        }
        cost[i] = best;
        header[i] = chosen;
    }

    UBYTE *at = out;
    for (ULONG i = 0; i < count;) {
        const UBYTE h = header[i];
        *at++ = h;
        if (h < 0x80) {
            for (ULONG k = 0; k <= h; k++)
                *at++ = samples[(i + k) * stride];
            i += ULONG(h) + 1;
        } else {
            *at++ = samples[i * stride];
            i += ULONG(h) - 125;
        }
    }
    return ULONG(at - out);
}

ULONG PackPlanes(const UBYTE *argb, ULONG pixels, ULONG first, UBYTE *out, APTR scratch)
{
    UBYTE *at = out;
    for (ULONG channel = first; channel < 4; channel++)
        at += PackChannel(argb + channel, pixels, 4, at, scratch);
    return ULONG(at - out);
}

ULONG AvoidRawLength(UBYTE *packed, ULONG length, ULONG pixels)
{
    if (length != 3 * pixels)
        return length;
    // Runs take 2 bytes for 3 or more samples and a lone literal 2 for one,
    // so three bytes a sample holds a literal of two or more.
    for (ULONG at = 0; at < length;) {
        const UBYTE header = packed[at];
        if (header >= 0x80) {
            at += 2;
            continue;
        }
        if (header == 0) {
            at += 2;
            continue;
        }
        // A literal of header + 1 samples becomes one of 1, then one of header.
        for (ULONG i = length; i > at + 2; i--)
            packed[i] = packed[i - 1];
        packed[at] = 0;
        packed[at + 2] = UBYTE(header - 1);
        return length + 1;
    }
    return length;
}
