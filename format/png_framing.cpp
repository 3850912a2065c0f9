#include "format/png_framing.h"

#include "format/big_endian.h"
#include "format/payload_format.h"

namespace {

const ULONG ChunkHeader = 8;  // length and type; the CRC follows the data

// A chunk whose data is already in place after its length and type; its
// length, type and CRC written around it. Returns the byte after it.
UBYTE *CloseChunk(UBYTE *chunk, ULONG type, ULONG length, PngCrc32 crc)
{
    WriteBigEndian32(chunk, length);
    WriteBigEndian32(chunk + 4, type);
    WriteBigEndian32(chunk + ChunkHeader + length, crc(0, chunk + 4, 4 + length));
    return chunk + ChunkHeader + length + 4;
}

}  // namespace

UBYTE *BeginRgba8Png(UBYTE *out, ULONG width, ULONG height, PngCrc32 crc, const UBYTE *chunks, ULONG chunksLength)
{
    for (ULONG i = 0; i < sizeof PngSignature; i++)
        *out++ = PngSignature[i];
    WriteBigEndian32(out + ChunkHeader, width);
    WriteBigEndian32(out + ChunkHeader + 4, height);
    // 8 bits, RGBA, deflate, filtered per row, not interlaced.
    const UBYTE depthAndType[5] = {8, 6, 0, 0, 0};
    for (ULONG i = 0; i < sizeof depthAndType; i++)
        out[ChunkHeader + 8 + i] = depthAndType[i];
    out = CloseChunk(out, MAKE_ID('I', 'H', 'D', 'R'), 13, crc);
    for (ULONG i = 0; i < chunksLength; i++)
        *out++ = chunks[i];
    return out + ChunkHeader;
}

UBYTE *EndRgba8Png(UBYTE *stream, ULONG length, PngCrc32 crc)
{
    UBYTE *end = CloseChunk(stream - ChunkHeader, MAKE_ID('I', 'D', 'A', 'T'), length, crc);
    return CloseChunk(end, MAKE_ID('I', 'E', 'N', 'D'), 0, crc);
}
