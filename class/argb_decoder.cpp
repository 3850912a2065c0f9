// "ARGB" and four run-length planes, alpha first: the small newer kinds
// ("ic04", "icsb", "ic05") as today's writers make them.
#include "class/decoders.h"
#include "class/picture_sink.h"
#include "codecs/channels.h"
#include "format/payload_format.h"

static ULONG FillFromPlanes(Class *, BPTR, ElementInfo *info, UBYTE *pixels, ULONG pixelCount)
{
    // Every plane whole: a short payload is a damaged one here.
    LONG missing;
    const ULONG result = UnpackPlanes(info->ei_Data + sizeof ArgbTag, LONG(info->ei_DataLength - sizeof ArgbTag), pixels,
                                      LONG(pixelCount), 4, &missing);
    return result != 0 || missing != 0 ? InvalidData(info, EMBLEMIC_ArgbPlanesShort) : 0;
}

ULONG DecodeArgb(Class *cl, Object *o, BPTR fh, BitMapHeader *bmhd, ElementInfo *info)
{
    return DecodeIntoArgb(cl, o, fh, bmhd, info, nullptr, FillFromPlanes, FillCoverage::EveryPixel);
}
