#include "format/png_layout.h"

#include "format/big_endian.h"
#include "format/deflate_window.h"
#include "format/payload_format.h"

namespace {

BOOL TypeIs(const UBYTE *type, const char *name)
{
    return type[0] == UBYTE(name[0]) && type[1] == UBYTE(name[1]) && type[2] == UBYTE(name[2]) && type[3] == UBYTE(name[3]);
}

// Four letters; the third upper case, as no PNG defines another yet.
BOOL PlausibleType(const UBYTE *type)
{
    for (int i = 0; i < 4; i++)
        if (!((type[i] >= 'A' && type[i] <= 'Z') || (type[i] >= 'a' && type[i] <= 'z')))
            return FALSE;
    return (type[2] & 0x20) == 0;
}

BOOL Critical(const UBYTE *type)
{
    return (type[0] & 0x20) == 0;
}

// The ancillary chunks a reader checks: the length of those of one length
// (0: any), whether one is all a file may hold, and where it must come.
enum : UBYTE { Anywhere, BeforePalette, BeforeImage };
struct AncillaryRule {
    char ar_Type[5];
    ULONG ar_Length;
    UBYTE ar_Place;
};
constexpr AncillaryRule Rules[] = {
    {"gAMA", 4, BeforePalette}, {"cHRM", 32, BeforePalette}, {"sRGB", 1, BeforePalette}, {"iCCP", 0, BeforePalette},
    {"sBIT", 4, BeforePalette}, {"cICP", 4, BeforePalette},  {"mDCv", 24, BeforePalette}, {"cLLi", 8, BeforePalette},
    {"bKGD", 6, BeforeImage},   {"pHYs", 9, BeforeImage},    {"hIST", 0, BeforeImage},    {"oFFs", 9, BeforeImage},
    {"sTER", 1, BeforeImage},   {"eXIf", 0, Anywhere},       {"tIME", 7, Anywhere},
};

constexpr ULONG RuleBit(const char *type)
{
    for (ULONG r = 0; r < sizeof Rules / sizeof Rules[0]; r++)
        if (Rules[r].ar_Type[0] == type[0] && Rules[r].ar_Type[1] == type[1] && Rules[r].ar_Type[2] == type[2] &&
            Rules[r].ar_Type[3] == type[3])
            return 1u << r;
    return 0;
}

// The chunks that speak of the palette, which libspng refuses before it.
constexpr ULONG AfterPaletteRules = RuleBit("bKGD") | RuleBit("hIST");

// Where a keyword's NUL ends it (a keyword is 1 to 79 bytes), or 0.
ULONG KeywordEnd(const UBYTE *data, ULONG length)
{
    for (ULONG i = 1; i < length && i <= 79; i++)
        if (data[i] == 0)
            return i;
    return 0;
}

// The zlib stream of a compressed chunk, or NULL (with *length 0) when the
// chunk is of no compressed kind, or holds its text uncompressed.
const UBYTE *CompressedPart(const UBYTE *type, const UBYTE *data, ULONG length, ULONG *part, BOOL *wrong)
{
    *part = 0;
    *wrong = FALSE;
    const BOOL profile = TypeIs(type, "iCCP"), text = TypeIs(type, "zTXt"), international = TypeIs(type, "iTXt");
    if (!profile && !text && !international)
        return nullptr;
    ULONG at = KeywordEnd(data, length);
    if (at == 0) {
        *wrong = TRUE;
        return nullptr;
    }
    at++;
    if (international) {
        // Its compression flag, then its method, two strings, the text.
        if (length - at < 2 || data[at] > 1) {
            *wrong = TRUE;
            return nullptr;
        }
        if (data[at] == 0)
            return nullptr;
        at++;
    }
    if (length - at < 1 || data[at] != 0) {
        *wrong = TRUE;
        return nullptr;
    }
    at++;
    if (international)
        for (int strings = 0; strings < 2; strings++) {
            while (at < length && data[at] != 0)
                at++;
            if (at++ >= length) {
                *wrong = TRUE;
                return nullptr;
            }
        }
    *part = length - at;
    return data + at;
}

}  // namespace

BOOL ZlibHeaderFits(UBYTE cmf, UBYTE flg)
{
    return (cmf & 0x0F) == 8 && (cmf >> 4) <= 7 && ((ULONG(cmf) << 8) | flg) % 31 == 0 && !(flg & 0x20);
}

BOOL ZlibStreamFits(const UBYTE *stream, ULONG length, UQUAD inflatedLength)
{
    if (length < 2 || !ZlibHeaderFits(stream[0], stream[1]))
        return FALSE;
    const ULONG window = 1u << ZlibWindowBits(stream[0]);
    if (window >= inflatedLength)
        return TRUE;
    const LONG farthest = FarthestDistance(stream + 2, length - 2);
    return farthest >= 0 && ULONG(farthest) <= window;
}

BOOL WalkRgba8Png(const UBYTE *bytes, ULONG length, ULONG width, ULONG height, PngChunkReader *reader)
{
    if (length < sizeof PngSignature || width == 0 || height == 0)
        return FALSE;
    for (ULONG i = 0; i < sizeof PngSignature; i++)
        if (bytes[i] != PngSignature[i])
            return FALSE;
    enum { BeforeImage, InImage, AfterImage } stage = BeforeImage;
    ULONG at = sizeof PngSignature;
    BOOL first = TRUE;
    ULONG paletteEntries = 0, seen = 0, inflated = 0, kept = 0;
    while (length - at >= 12) {
        const UBYTE *chunk = bytes + at;
        const ULONG dataLength = ReadBigEndian32(chunk);
        const UBYTE *type = chunk + 4, *data = chunk + 8;
        if (dataLength > 0x7FFFFFFF || dataLength > length - at - 12 || !PlausibleType(type))
            return FALSE;
        if (ReadBigEndian32(data + dataLength) != reader->pcr_Crc32(reader, 0, type, 4 + dataLength))
            return FALSE;
        at += 12 + dataLength;
        if (first != TypeIs(type, "IHDR"))
            return FALSE;
        if (first) {
            first = FALSE;
            if (dataLength != 13 || ReadBigEndian32(data) != width || ReadBigEndian32(data + 4) != height || data[8] != 8 ||
                data[9] != 6 || data[10] != 0 || data[11] != 0 || data[12] != 0)
                return FALSE;
        } else if (TypeIs(type, "IDAT")) {
            if (stage == AfterImage || !reader->pcr_ImageData(reader, data, dataLength))
                return FALSE;
            stage = InImage;
        } else if (TypeIs(type, "IEND")) {
            return dataLength == 0 && at == length && stage != BeforeImage;
        } else if (TypeIs(type, "PLTE")) {
            // A suggested palette, which only precedes the image, once, and
            // the chunks that speak of it.
            if (stage != BeforeImage || paletteEntries || dataLength == 0 || dataLength % 3 || dataLength > 768 ||
                (seen & AfterPaletteRules))
                return FALSE;
            paletteEntries = dataLength / 3;
        } else if (TypeIs(type, "acTL") || TypeIs(type, "fcTL") || TypeIs(type, "fdAT") || TypeIs(type, "tRNS") ||
                   Critical(type)) {
            return FALSE;
        } else {
            for (ULONG r = 0; r < sizeof Rules / sizeof Rules[0]; r++) {
                const AncillaryRule &rule = Rules[r];
                if (!TypeIs(type, rule.ar_Type))
                    continue;
                if ((rule.ar_Length && dataLength != rule.ar_Length) || (seen & (1u << r)) ||
                    (rule.ar_Place != Anywhere && stage != BeforeImage) || (rule.ar_Place == BeforePalette && paletteEntries))
                    return FALSE;
                if (TypeIs(type, "hIST") && (paletteEntries == 0 || dataLength != 2 * paletteEntries))
                    return FALSE;
                seen |= 1u << r;
            }
            if ((TypeIs(type, "tEXt") || TypeIs(type, "zTXt") || TypeIs(type, "iTXt") || TypeIs(type, "sPLT") ||
                 TypeIs(type, "eXIf")) &&
                ++kept > MostKeptChunks)
                return FALSE;
            ULONG part = 0;
            BOOL wrong = FALSE;
            const UBYTE *stream = CompressedPart(type, data, dataLength, &part, &wrong);
            if (wrong)
                return FALSE;
            if (stream) {
                const LONG made = part >= 2 ? reader->pcr_InflatedLength(reader, stream, part, MostInflatedChunk) : -1;
                if (made < 0 || !ZlibStreamFits(stream, part, ULONG(made)) || ULONG(made) > MostInflatedChunks - inflated)
                    return FALSE;
                inflated += ULONG(made);
            }
            if (stage == InImage)
                stage = AfterImage;
        }
    }
    return FALSE;
}

ULONG CopyColourChunks(const UBYTE *bytes, ULONG length, PngChunkReader *reader, UBYTE *out)
{
    const char *const colours[] = {"iCCP", "sRGB", "gAMA", "cHRM", "cICP"};
    if (length < sizeof PngSignature)
        return 0;
    for (ULONG i = 0; i < sizeof PngSignature; i++)
        if (bytes[i] != PngSignature[i])
            return 0;
    ULONG copied = 0, seen = 0;
    for (ULONG at = sizeof PngSignature; length - at >= 12;) {
        const UBYTE *chunk = bytes + at;
        const ULONG dataLength = ReadBigEndian32(chunk);
        const UBYTE *type = chunk + 4, *data = chunk + 8;
        if (dataLength > length - at - 12 || TypeIs(type, "PLTE") || TypeIs(type, "IDAT") || TypeIs(type, "IEND"))
            break;
        at += 12 + dataLength;
        ULONG c = 0;
        while (c < sizeof colours / sizeof colours[0] && !TypeIs(type, colours[c]))
            c++;
        if (c == sizeof colours / sizeof colours[0] || (seen & (1u << c)) ||
            ReadBigEndian32(data + dataLength) != reader->pcr_Crc32(reader, 0, type, 4 + dataLength))
            continue;
        BOOL fits = TRUE;
        for (const AncillaryRule &rule : Rules)
            if (TypeIs(type, rule.ar_Type) && rule.ar_Length && rule.ar_Length != dataLength)
                fits = FALSE;
        ULONG part = 0;
        BOOL wrong = FALSE;
        const UBYTE *stream = CompressedPart(type, data, dataLength, &part, &wrong);
        if (stream) {
            const LONG made = part >= 2 ? reader->pcr_InflatedLength(reader, stream, part, MostInflatedChunk) : -1;
            fits = fits && made >= 0 && ZlibStreamFits(stream, part, ULONG(made));
        }
        if (!fits || wrong)
            continue;
        seen |= 1u << c;
        if (out)
            for (ULONG i = 0; i < 12 + dataLength; i++)
                out[copied + i] = chunk[i];
        copied += 12 + dataLength;
    }
    return copied;
}

BOOL IsAnimatedPng(const UBYTE *bytes, ULONG length)
{
    for (ULONG at = sizeof PngSignature; length >= 12 && at <= length - 12;) {
        const ULONG dataLength = ReadBigEndian32(bytes + at);
        const UBYTE *type = bytes + at + 4;
        if (TypeIs(type, "acTL"))
            return TRUE;
        if (TypeIs(type, "IDAT") || dataLength > length - at - 12)
            return FALSE;
        at += 12 + dataLength;
    }
    return FALSE;
}

BOOL ReadClaimedPngSize(const UBYTE *bytes, ULONG length, ULONG *width, ULONG *height)
{
    if (!bytes || length < sizeof PngSignature + 16 || ReadBigEndian32(bytes + 12) != MAKE_ID('I', 'H', 'D', 'R'))
        return FALSE;
    *width = ReadBigEndian32(bytes + 16);
    *height = ReadBigEndian32(bytes + 20);
    return TRUE;
}

BOOL ReadPngSize(const UBYTE *bytes, ULONG length, ULONG *width, ULONG *height)
{
    if (!bytes || length < sizeof PngSignature + 8 + 13 + 4)
        return FALSE;
    for (ULONG i = 0; i < sizeof PngSignature; i++)
        if (bytes[i] != PngSignature[i])
            return FALSE;
    if (ReadBigEndian32(bytes + 8) != 13 || !ReadClaimedPngSize(bytes, length, width, height))
        return FALSE;
    return *width != 0 && *height != 0 && *width <= 0xFFFF && *height <= 0xFFFF;
}

void BeginPngRowsCheck(PngRowsCheck *check, ULONG width, ULONG height)
{
    check->prc_RowBytes = 1 + UQUAD(width) * 4;
    check->prc_Expected = FilteredRowBytes(width, height);
    check->prc_Made = 0;
}

BOOL CheckPngRows(PngRowsCheck *check, const UBYTE *inflated, ULONG length)
{
    if (length > check->prc_Expected - check->prc_Made)
        return FALSE;
    const UQUAD end = check->prc_Made + length;
    // The first row that begins in this window.
    for (UQUAD row = (check->prc_Made + check->prc_RowBytes - 1) / check->prc_RowBytes * check->prc_RowBytes; row < end;
         row += check->prc_RowBytes)
        if (inflated[row - check->prc_Made] > 4)  // Paeth, the last filter
            return FALSE;
    check->prc_Made = end;
    return TRUE;
}
