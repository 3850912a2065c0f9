#include "class/png_payloads.h"

#include "class/deflate.h"
#include "codecs/png_filters.h"
#include "format/png_framing.h"
#include "format/png_layout.h"

namespace {

ULONG LibraryCrc32(ULONG crc, const UBYTE *data, ULONG length)
{
    return Crc32(crc, data, length);
}

const UBYTE Adaptive = PngFilterPaeth + 1;

void RowsOfPixels(const UBYTE *argb, ULONG width, ULONG height, UBYTE *rows)
{
    const ULONG rowBytes = 1 + width * 4;
    for (ULONG y = 0; y < height; y++) {
        UBYTE *row = rows + y * rowBytes + 1;
        const UBYTE *pixel = argb + y * width * 4;
        for (ULONG x = 0; x < width; x++, row += 4, pixel += 4) {
            row[0] = pixel[1];
            row[1] = pixel[2];
            row[2] = pixel[3];
            row[3] = pixel[0];
        }
    }
}

void Filter(UBYTE strategy, UBYTE *rows, ULONG rowBytes, ULONG height, UBYTE *scratch)
{
    if (strategy == Adaptive)
        FilterRowsAdaptively(rows, rowBytes, height, scratch);
    else
        FilterRowsBy(strategy, rows, rowBytes, height, scratch);
}

// Of the five filters for every row and the adaptive choice, the one whose
// rows the trial compressor makes fewest bytes of.
UBYTE BestStrategy(DeflateCompressor *trial, const UBYTE *unfiltered, UBYTE *rows, ULONG rawBytes, ULONG rowBytes,
                   ULONG height, UBYTE *scratch, UBYTE *out, ULONG bound)
{
    UBYTE best = Adaptive;
    ULONG fewest = 0xFFFFFFFFu;
    for (UBYTE strategy = PngFilterNone; strategy <= Adaptive; strategy++) {
        for (ULONG i = 0; i < rawBytes; i++)
            rows[i] = unfiltered[i];
        Filter(strategy, rows, rowBytes, height, scratch);
        const ULONG made = ZlibCompress(trial, rows, rawBytes, out, bound);
        if (made != 0 && made < fewest)
            best = strategy, fewest = made;
    }
    return best;
}

}  // namespace

ULONG EncodePngElement(ClassBase *base, DeflateCompressor *compressor, DeflateCompressor *trial, const UBYTE *argb,
                       ULONG width, ULONG height, const UBYTE *colour, ULONG colourLength, UBYTE **element, ULONG *length)
{
    ExecIFace *IExec = base->IExec;
    const ULONG rowBytes = 1 + width * 4;
    const ULONG rawBytes = ULONG(FilteredRowBytes(width, height));
    UBYTE *rows = static_cast<UBYTE *>(IExec->AllocVec(rawBytes, MEMF_SHARED));
    UBYTE *unfiltered = trial ? static_cast<UBYTE *>(IExec->AllocVec(rawBytes, MEMF_SHARED)) : rows;
    UBYTE *scratch = static_cast<UBYTE *>(IExec->AllocVec(AdaptiveFilterScratchBytes(rowBytes), MEMF_SHARED));
    const ULONG bound = ZlibCompressBound(compressor, rawBytes);
    UBYTE *block = rows && unfiltered && scratch
                       ? static_cast<UBYTE *>(IExec->AllocVec(8 + PngFramingBytes + colourLength + bound, MEMF_SHARED))
                       : nullptr;
    ULONG result = ERROR_NO_FREE_STORE;
    if (block) {
        UBYTE *stream = BeginRgba8Png(block + 8, width, height, LibraryCrc32, colour, colourLength);
        RowsOfPixels(argb, width, height, unfiltered);
        UBYTE strategy = Adaptive;
        if (trial) {
            strategy = BestStrategy(trial, unfiltered, rows, rawBytes, rowBytes, height, scratch, stream, bound);
            for (ULONG i = 0; i < rawBytes; i++)
                rows[i] = unfiltered[i];
        }
        Filter(strategy, rows, rowBytes, height, scratch);
        const ULONG deflated = ZlibCompress(compressor, rows, rawBytes, stream, bound);
        if (deflated != 0) {
            *element = block;
            *length = ULONG(EndRgba8Png(stream, deflated, LibraryCrc32) - block);
            block = nullptr;
            result = 0;
        }
    }
    IExec->FreeVec(block);
    IExec->FreeVec(scratch);
    if (unfiltered != rows)
        IExec->FreeVec(unfiltered);
    IExec->FreeVec(rows);
    return result;
}

namespace {

// The image data's chunks gathered into one stream, for the library to
// inflate whole; a compressed chunk inflated into a block made the first
// time one is met.
struct GatheringReader : PngChunkReader {
    UBYTE *gr_Stream;
    ULONG gr_Length;
    ExecIFace *gr_IExec;
    DeflateDecompressor *gr_Decompressor;
    UBYTE *gr_Inflated;
    BOOL gr_Short;  // memory for a check could not be had
};

LONG InflatedLength(PngChunkReader *reader, const UBYTE *data, ULONG length, ULONG limit)
{
    auto gathering = static_cast<GatheringReader *>(reader);
    if (!gathering->gr_Inflated)
        gathering->gr_Inflated = static_cast<UBYTE *>(gathering->gr_IExec->AllocVec(MostInflatedChunk, MEMF_SHARED));
    gathering->gr_Short = gathering->gr_Short || !gathering->gr_Inflated;
    if (!gathering->gr_Inflated || !gathering->gr_Decompressor || limit > MostInflatedChunk)
        return -1;
    return ZlibInflatedLength(gathering->gr_Decompressor, data, length, gathering->gr_Inflated, limit);
}

ULONG ChunkCrc(PngChunkReader *, ULONG crc, const UBYTE *data, ULONG length)
{
    return LibraryCrc32(crc, data, length);
}

BOOL GatherImageData(PngChunkReader *reader, const UBYTE *data, ULONG length)
{
    auto gathering = static_cast<GatheringReader *>(reader);
    for (ULONG i = 0; i < length; i++)
        gathering->gr_Stream[gathering->gr_Length + i] = data[i];
    gathering->gr_Length += length;
    return TRUE;
}

BOOL RowsArePixels(const UBYTE *rows, const UBYTE *argb, ULONG width, ULONG height)
{
    for (ULONG y = 0; y < height; y++) {
        const UBYTE *row = rows + y * (1 + width * 4) + 1;
        for (ULONG x = 0; x < width; x++, row += 4, argb += 4)
            if (row[0] != argb[1] || row[1] != argb[2] || row[2] != argb[3] || row[3] != argb[0])
                return FALSE;
    }
    return TRUE;
}

// The PNG's filtered rows, inflated from its one stream after the walk, into
// a block for FreeVec; NULL when it or its rows are not of the rules, or
// memory is short.
UBYTE *InflateWholePng(ClassBase *base, const UBYTE *png, ULONG length, ULONG width, ULONG height)
{
    ExecIFace *IExec = base->IExec;
    const UQUAD rawBytes = FilteredRowBytes(width, height);
    if (rawBytes > 0xFFFFFFFFu)
        return nullptr;
    GatheringReader reader;
    reader.pcr_Crc32 = ChunkCrc;
    reader.pcr_ImageData = GatherImageData;
    reader.pcr_InflatedLength = InflatedLength;
    // The chunks' data is never longer than the file.
    reader.gr_Stream = static_cast<UBYTE *>(IExec->AllocVec(length, MEMF_SHARED));
    reader.gr_Length = 0;
    reader.gr_IExec = IExec;
    reader.gr_Decompressor = AllocDeflateDecompressor();
    reader.gr_Inflated = nullptr;
    reader.gr_Short = FALSE;
    UBYTE *rows = static_cast<UBYTE *>(IExec->AllocVec(ULONG(rawBytes), MEMF_SHARED));
    ULONG used = 0;
    PngRowsCheck check;
    BeginPngRowsCheck(&check, width, height);
    const BOOL whole = reader.gr_Stream && rows && reader.gr_Decompressor &&
                       WalkRgba8Png(png, length, width, height, &reader) &&
                       ZlibStreamFits(reader.gr_Stream, reader.gr_Length, rawBytes) &&
                       ZlibDecompress(reader.gr_Decompressor, reader.gr_Stream, reader.gr_Length, rows,
                                                ULONG(rawBytes), &used) &&
                       used == reader.gr_Length && CheckPngRows(&check, rows, ULONG(rawBytes)) && PngRowsComplete(&check);
    FreeDeflateDecompressor(reader.gr_Decompressor);
    IExec->FreeVec(reader.gr_Inflated);
    IExec->FreeVec(reader.gr_Stream);
    if (whole)
        return rows;
    IExec->FreeVec(rows);
    return nullptr;
}

}  // namespace

BOOL PngHoldsPicture(ClassBase *base, const UBYTE *png, ULONG length, const UBYTE *argb, ULONG width, ULONG height)
{
    UBYTE *rows = InflateWholePng(base, png, length, width, height);
    const BOOL holds = rows && UnfilterRows(rows, 1 + width * 4, height) && RowsArePixels(rows, argb, width, height);
    base->IExec->FreeVec(rows);
    return holds;
}

ULONG ColourChunksOf(ClassBase *base, const UBYTE *png, ULONG length, UBYTE **chunks, ULONG *chunksLength)
{
    ExecIFace *IExec = base->IExec;
    *chunks = nullptr;
    *chunksLength = 0;
    GatheringReader reader;
    reader.pcr_Crc32 = ChunkCrc;
    reader.pcr_ImageData = GatherImageData;
    reader.pcr_InflatedLength = InflatedLength;
    reader.gr_Stream = nullptr;
    reader.gr_Length = 0;
    reader.gr_IExec = IExec;
    reader.gr_Decompressor = AllocDeflateDecompressor();
    reader.gr_Inflated = nullptr;
    reader.gr_Short = !reader.gr_Decompressor;
    const ULONG bytes = reader.gr_Short ? 0 : CopyColourChunks(png, length, &reader, nullptr);
    if (bytes && !reader.gr_Short) {
        *chunks = static_cast<UBYTE *>(IExec->AllocVec(bytes, MEMF_SHARED));
        reader.gr_Short = !*chunks;
        if (*chunks)
            *chunksLength = CopyColourChunks(png, length, &reader, *chunks);
    }
    FreeDeflateDecompressor(reader.gr_Decompressor);
    IExec->FreeVec(reader.gr_Inflated);
    // A profile not checked for want of memory is not left out unsaid.
    if (!reader.gr_Short)
        return 0;
    IExec->FreeVec(*chunks);
    *chunks = nullptr;
    *chunksLength = 0;
    return ERROR_NO_FREE_STORE;
}

BOOL PngIsWhole(ClassBase *base, const UBYTE *png, ULONG length, ULONG width, ULONG height)
{
    UBYTE *rows = InflateWholePng(base, png, length, width, height);
    base->IExec->FreeVec(rows);
    return rows != nullptr;
}
