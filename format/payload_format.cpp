#include "format/payload_format.h"

static bool StartsWith(const ElementInfo *info, const UBYTE *bytes, ULONG length)
{
    if (info->ei_DataLength < length)
        return false;
    for (ULONG i = 0; i < length; i++)
        if (info->ei_Data[i] != bytes[i])
            return false;
    return true;
}

// The formats a type may hold at its size: the classic 32-bit types are
// run-length below 256 x 256 and JPEG 2000 from there.
static UWORD FormatsAtSize(const ElementInfo *info, ULONG width, ULONG height)
{
    UWORD formats = info->ei_Formats;
    if (info->ei_Numbering == ClassicNumbering && (formats & RunLengthOrJpeg) == RunLengthOrJpeg)
        formats &= UWORD(~(width >= 256 && height >= 256 ? FormatBit(EMBLEMPF_RunLength) : FormatBit(EMBLEMPF_Jpeg2000)));
    return formats;
}

ULONG PayloadFormatOf(const ElementInfo *info, ULONG width, ULONG height)
{
    const UWORD formats = FormatsAtSize(info, width, height);
    if ((formats & FormatBit(EMBLEMPF_Png)) && StartsWith(info, PngSignature, sizeof PngSignature))
        return EMBLEMPF_Png;
    if (formats & FormatBit(EMBLEMPF_Argb))
        return StartsWith(info, ArgbTag, sizeof ArgbTag) ? ULONG(EMBLEMPF_Argb) : 0;
    if ((formats & RunLengthOrJpeg) == RunLengthOrJpeg)
        return StartsWith(info, Jp2Signature, sizeof Jp2Signature) ? EMBLEMPF_Jpeg2000 : EMBLEMPF_RunLength;
    static const ULONG Alone[] = {EMBLEMPF_OneBit, EMBLEMPF_Indexed, EMBLEMPF_RunLength, EMBLEMPF_Jpeg2000};
    for (ULONG format : Alone)
        if (formats & FormatBit(format))
            return format;
    return 0;
}

ULONG PayloadCeiling(const ElementInfo *info)
{
    const UWORD formats = FormatsAtSize(info, info->ei_Width, info->ei_Height);
    const ULONG pixels = ULONG(info->ei_Width) * info->ei_Height;
    ULONG ceiling = 0;
    const auto allow = [&](ULONG format, ULONG bytes) {
        if ((formats & FormatBit(format)) && bytes > ceiling)
            ceiling = bytes;
    };
    allow(EMBLEMPF_OneBit, 2 * info->ei_Height * ((info->ei_Width + 7) / 8));
    allow(EMBLEMPF_Indexed, pixels * info->ei_Depth / 8);
    allow(EMBLEMPF_RunLength, 2 * 3 * pixels + 1024);
    allow(EMBLEMPF_Argb, 2 * 4 * pixels + 1024);
    allow(EMBLEMPF_Png, 4 * pixels + (1u << 20));
    allow(EMBLEMPF_Jpeg2000, 4 * pixels + (1u << 20));
    return ceiling;
}

bool PayloadSizeAllowed(const ElementInfo *info, ULONG width, ULONG height)
{
    const ULONG MostPixelsASide = 1024;
    return width >= 1 && height >= 1 && width <= MostPixelsASide && height <= MostPixelsASide &&
           UQUAD(width) * height <= UQUAD(info->ei_Width) * info->ei_Height;
}
