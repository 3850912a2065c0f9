// The run-length packets of one channel of the 32-bit kinds, in the fewest
// bytes a reader of the format can be given: runs of 3 to 130 equal values,
// literals of 1 to 128. Touches nothing but its arguments.
#pragma once

#include "host/types.h"

// The most bytes a channel of count samples can be packed into.
constexpr ULONG PackedChannelBound(ULONG count)
{
    return count + (count + 127) / 128;
}

// The working space a channel of count samples needs.
constexpr ULONG ChannelPackerScratchBytes(ULONG count)
{
    return 3 * (count + 1) * sizeof(ULONG) + count;
}

// Packs count samples, each stride bytes after the last (4 to take one
// channel of ARGB pixels), into out; returns the bytes written. scratch
// holds ChannelPackerScratchBytes(count) bytes, 4-byte aligned.
ULONG PackChannel(const UBYTE *samples, ULONG count, ULONG stride, UBYTE *out, APTR scratch);

// The planes of ARGB pixels from channel first (0 alpha, 1 red) to blue,
// each packed as above, back to back, as the 32-bit kinds (first 1) and
// the ARGB kinds (first 0) hold them.
ULONG PackPlanes(const UBYTE *argb, ULONG pixels, ULONG first, UBYTE *out, APTR scratch);

// Packed planes of exactly three bytes a pixel are taken for uncompressed
// RGB by readers that test the length (Pillow): where length is that, one
// literal is split in two, which costs a byte and changes nothing a reader
// of the packets decodes. Returns the new length; out has room for it.
ULONG AvoidRawLength(UBYTE *packed, ULONG length, ULONG pixels);
