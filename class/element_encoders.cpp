#include "class/element_encoders.h"

#include "codecs/channel_packer.h"
#include "codecs/classic_planes.h"
#include "codecs/palettes.h"
#include "format/payload_format.h"

namespace {

const ULONG ElementHeader = 8;

// The most bytes the coding's payload can take.
ULONG PayloadBound(UWORD coding, ULONG pixels)
{
    switch (coding) {
    case CodeRunLength: return 3 * PackedChannelBound(pixels);
    case CodeRunLengthWithWord: return 4 + 3 * PackedChannelBound(pixels);
    case CodeArgb: return sizeof ArgbTag + 4 * PackedChannelBound(pixels);
    case CodeMask: return pixels;
    case CodeOneBit: return 2 * (pixels / 8);
    case CodeIndexed4: return pixels / 2;
    default: return pixels;
    }
}

// The classic kinds' payloads that go through a palette: a one-bit plane
// and its mask, or the indexes.
void EncodeIndexed(UWORD coding, const UBYTE *argb, ULONG pixels, UBYTE *indexes, UBYTE *out)
{
    const ULONG colours = coding == CodeOneBit ? 2 : coding == CodeIndexed4 ? 16 : 256;
    UBYTE *target = coding == CodeIndexed8 ? out : indexes;
    MapToPalette(argb, pixels, PaletteOf(colours), colours, target);
    if (coding == CodeOneBit) {
        PackBitPlane(indexes, pixels, out);
        PackMaskPlane(argb, pixels, out + pixels / 8);
    } else if (coding == CodeIndexed4) {
        PackNibbles(indexes, pixels, out);
    }
}

}  // namespace

ULONG EncodeElement(ClassBase *base, const EncodeRequest *request, UBYTE **element, ULONG *length)
{
    ExecIFace *IExec = base->IExec;
    const ULONG pixels = request->er_Width * request->er_Height;
    const bool packed = request->er_Coding == CodeRunLength || request->er_Coding == CodeRunLengthWithWord ||
                        request->er_Coding == CodeArgb;
    const bool mapped = request->er_Coding == CodeOneBit || request->er_Coding == CodeIndexed4 ||
                        request->er_Coding == CodeIndexed8;
    UBYTE *block = static_cast<UBYTE *>(IExec->AllocVec(ElementHeader + PayloadBound(request->er_Coding, pixels), MEMF_SHARED));
    const ULONG scratchBytes = packed ? ChannelPackerScratchBytes(pixels) : mapped ? pixels : 0;
    APTR scratch = scratchBytes ? IExec->AllocVec(scratchBytes, MEMF_SHARED) : nullptr;
    if (!block || (scratchBytes && !scratch)) {
        IExec->FreeVec(block);
        IExec->FreeVec(scratch);
        return ERROR_NO_FREE_STORE;
    }
    UBYTE *payload = block + ElementHeader;
    ULONG made = 0;
    switch (request->er_Coding) {
    case CodeRunLength:
        made = AvoidRawLength(payload, PackPlanes(request->er_Pixels, pixels, 1, payload, scratch), pixels);
        break;
    case CodeRunLengthWithWord:
        payload[0] = payload[1] = payload[2] = payload[3] = 0;
        made = 4 + AvoidRawLength(payload + 4, PackPlanes(request->er_Pixels, pixels, 1, payload + 4, scratch), pixels);
        break;
    case CodeArgb:
        for (ULONG i = 0; i < sizeof ArgbTag; i++)
            payload[i] = ArgbTag[i];
        made = sizeof ArgbTag + PackPlanes(request->er_Pixels, pixels, 0, payload + sizeof ArgbTag, scratch);
        break;
    case CodeMask:
        TakeAlpha(request->er_Pixels, pixels, payload);
        made = pixels;
        break;
    default:
        EncodeIndexed(request->er_Coding, request->er_Pixels, pixels, static_cast<UBYTE *>(scratch), payload);
        made = PayloadBound(request->er_Coding, pixels);
        break;
    }
    IExec->FreeVec(scratch);
    *element = block;
    *length = ElementHeader + made;
    return 0;
}
