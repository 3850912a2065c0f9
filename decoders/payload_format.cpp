/*
 * Picks an element's payload format from what its type allows, the payload's first bytes and the
 * picture's size; 0 means that nothing fits.
 */
#include "decoders/payload_format.h"

static bool StartsWith(const ElementInfo *info, const UBYTE *bytes, ULONG length)
{
    if (info->ei_DataLength < length)
        return false;
    for (ULONG i = 0; i < length; i++)
        if (info->ei_Data[i] != bytes[i])
            return false;
    return true;
}

ULONG PayloadFormatOf(const ElementInfo *info, ULONG width, ULONG height)
{
    const UWORD formats = info->ei_Formats;
    if ((formats & FormatBit(EMBLEMPF_Png)) && StartsWith(info, PngSignature, sizeof PngSignature))
        return EMBLEMPF_Png;
    if (formats & FormatBit(EMBLEMPF_Argb))
        return StartsWith(info, ArgbTag, sizeof ArgbTag) ? ULONG(EMBLEMPF_Argb) : 0;
    // Size decides here: it32 at 128 x 128 is run-length, ic08 without a PNG signature JPEG 2000.
    if ((formats & RunLengthOrJpeg) == RunLengthOrJpeg)
        return width >= 256 && height >= 256 ? EMBLEMPF_Jpeg2000 : EMBLEMPF_RunLength;
    // An icp6 payload without the PNG signature ends here as JPEG 2000.
    static const ULONG Alone[] = {EMBLEMPF_OneBit, EMBLEMPF_Indexed, EMBLEMPF_Jpeg2000};
    for (ULONG format : Alone)
        if (formats & FormatBit(format))
            return format;
    return 0;
}
