// JPEG 2000 elements (ic08, ic09): a JP2 file with red, green, blue and
// alpha components, decoded by the optional codec library.
#include "class/class_base.h"
#include "class/decoders.h"
#include "class/picture_sink.h"
#include "format/jpeg2000_header.h"
#include "format/payload_format.h"

// Every component at the element's size, none subsampled.
static bool ComponentsFit(const opj_image_t *image, const ElementInfo *info)
{
    if (image->numcomps == 0 || !image->comps)
        return false;
    for (ULONG k = 0; k < image->numcomps; k++) {
        const opj_image_comp_t &comp = image->comps[k];
        if (comp.w != info->ei_Width || comp.h != info->ei_Height || comp.dx != 1 || comp.dy != 1)
            return false;
    }
    return true;
}

// Every component must hold its samples at a precision the conversion can
// shift.
static bool ComponentsUsable(const opj_image_t *image)
{
    for (ULONG k = 0; k < 4; k++) {
        const opj_image_comp_t &comp = image->comps[k];
        if (!comp.data || comp.prec == 0 || comp.prec > 32)
            return false;
    }
    return true;
}

// Samples above 8 bits keep their high bits; narrower ones are scaled up
// to the full range, so that a 4-bit 15 is 255.
static void ConvertToArgb(const opj_image_t *image, ULONG pixelCount, UBYTE *pixels)
{
    static const int ByteOfComponent[4] = {1, 2, 3, 0};  // red, green, blue, alpha
    for (ULONG k = 0; k < 4; k++) {
        const opj_image_comp_t &comp = image->comps[k];
        const QUAD offset = comp.sgnd ? QUAD(1) << (comp.prec - 1) : 0;
        const LONG *sample = comp.data;
        UBYTE *out = pixels + ByteOfComponent[k];
        if (comp.prec >= 8) {
            const int shift = int(comp.prec) - 8;
            for (ULONG i = 0; i < pixelCount; i++, out += 4)
                *out = UBYTE((QUAD(sample[i]) + offset) >> shift);
        } else {
            const QUAD top = (QUAD(1) << comp.prec) - 1;
            for (ULONG i = 0; i < pixelCount; i++, out += 4) {
                const QUAD v = (QUAD(sample[i]) + offset) & top;
                *out = UBYTE((v * 255 + top / 2) / top);
            }
        }
    }
}

ULONG CheckJpeg2000Payload(ElementInfo *info)
{
    if (!IOpenJPEG)
        return DTERROR_UNKNOWN_COMPRESSION;
    ULONG width = 0, height = 0;
    if (!Jpeg2000HeaderSize(info->ei_Data, info->ei_DataLength, &width, &height) || !PayloadSizeAllowed(info, width, height))
        return InvalidData(info, EMBLEMIC_Jpeg2000Header);
    // A payload of its own size makes a picture of that size.
    info->ei_Width = UWORD(width);
    info->ei_Height = UWORD(height);
    return 0;
}

ULONG FillFromJpeg2000(Class *, BPTR, ElementInfo *info, UBYTE *pixels, ULONG)
{
    if (ULONG refused = CheckJpeg2000Payload(info))
        return refused;

    opj_dinfo_t *decompressor = IOpenJPEG->opj_create_decompress(CODEC_JP2);
    if (!decompressor)
        return ERROR_NO_FREE_STORE;

    opj_dparameters_t parameters;
    IOpenJPEG->opj_set_default_decoder_parameters(&parameters);
    IOpenJPEG->opj_setup_decoder(decompressor, &parameters);

    opj_cio_t *stream = IOpenJPEG->opj_cio_open(decompressor, info->ei_Data, LONG(info->ei_DataLength));
    if (!stream) {
        IOpenJPEG->opj_destroy_decompress(decompressor);
        return ERROR_NO_FREE_STORE;
    }

    // The codec's own reading of the header, which must agree with ours.
    opj_image_t *header = IOpenJPEG->opj_read_header(decompressor, stream);
    const bool sizeFits = header && ComponentsFit(header, info);
    if (header)
        IOpenJPEG->opj_image_destroy(header);
    opj_image_t *image = sizeFits ? IOpenJPEG->opj_decode(decompressor, stream) : nullptr;
    IOpenJPEG->opj_cio_close(stream);
    IOpenJPEG->opj_destroy_decompress(decompressor);
    if (!image)
        return InvalidData(info, EMBLEMIC_Jpeg2000Undecodable);

    const bool usable = image->numcomps == 4 && ComponentsFit(image, info) && ComponentsUsable(image);
    if (usable)
        ConvertToArgb(image, ULONG(info->ei_Width) * info->ei_Height, pixels);
    IOpenJPEG->opj_image_destroy(image);
    return usable ? 0u : InvalidData(info, EMBLEMIC_Jpeg2000Undecodable);
}

ULONG DecodeJpeg2000(Class *cl, Object *o, BPTR fh, BitMapHeader *bmhd, ElementInfo *info)
{
    return DecodeIntoArgb(cl, o, fh, bmhd, info, CheckJpeg2000Payload, FillFromJpeg2000, FillCoverage::EveryPixel);
}
