#include "format/png_layout.h"

#include "format/big_endian.h"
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

}  // namespace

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
            // A suggested palette, which only precedes the image.
            if (stage != BeforeImage)
                return FALSE;
        } else if (TypeIs(type, "acTL") || TypeIs(type, "fcTL") || TypeIs(type, "fdAT") || Critical(type)) {
            return FALSE;
        } else if (stage == InImage) {
            stage = AfterImage;
        }
    }
    return FALSE;
}
