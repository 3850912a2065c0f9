// The real OpenJPEG behind the stand-in codec library. The system reads the
// codec's own image records through its declarations of them; their layout
// is checked here against the codec's.
#include <cstring>
#include <openjpeg.h>

#include "host/exec.h"
namespace hostview {
#include "host/openjpeg.h"
}
#include "standin/codec.h"

// Runs OpenJPEG's decoder behind untyped pointers, with input taken from bytes in memory. A
// decompressor from CreateDecompressor is set up with parameters that DefaultParameters filled,
// then ReadHeader makes the image and Decode fills it from the same stream. The stream callbacks
// share one MemorySource, which the stream owns, while the bytes stay the caller's and must
// outlive it. SAME_FIELD stops the build when a field's offset or size differs between the two
// declarations.
#define SAME_FIELD(record, hostRecord, field)                                                    \
    static_assert(offsetof(record, field) == offsetof(hostview::hostRecord, field) &&             \
                  sizeof(record::field) == sizeof(hostview::hostRecord::field))

SAME_FIELD(opj_image_comp_t, opj_image_comp_t, w);
SAME_FIELD(opj_image_comp_t, opj_image_comp_t, h);
SAME_FIELD(opj_image_comp_t, opj_image_comp_t, prec);
SAME_FIELD(opj_image_comp_t, opj_image_comp_t, sgnd);
SAME_FIELD(opj_image_comp_t, opj_image_comp_t, data);
SAME_FIELD(opj_image_t, opj_image_t, numcomps);
SAME_FIELD(opj_image_t, opj_image_t, comps);
// Components form an array, so with unequal sizes every element after the first would be read from
// the wrong place.
static_assert(sizeof(opj_image_comp_t) == sizeof(hostview::opj_image_comp_t));
// The codec writes its defaults into the host's record, which may be larger but never smaller.
static_assert(sizeof(opj_dparameters_t) <= sizeof(hostview::opj_dparameters_t));

namespace standin::codec {
namespace {

// position never exceeds length; each callback keeps this, so that length - position cannot wrap.
struct MemorySource {
    const UBYTE *data;
    size_t length;
    size_t position;
};

// Drops the codec's messages; failures still show in the return values.
void Quiet(const char *, void *) {}

OPJ_SIZE_T ReadSource(void *buffer, OPJ_SIZE_T bytes, void *user)
{
    auto source = static_cast<MemorySource *>(user);
    const size_t left = source->length - source->position;
    // The codec takes -1, not 0, as the end of the stream. With 10 bytes left, a read of 100
    // returns 10 and the next one returns -1.
    if (left == 0)
        return OPJ_SIZE_T(-1);
    const size_t n = bytes < left ? bytes : left;
    std::memcpy(buffer, source->data + source->position, n);
    source->position += n;
    return n;
}

OPJ_OFF_T SkipSource(OPJ_OFF_T bytes, void *user)
{
    auto source = static_cast<MemorySource *>(user);
    if (bytes < 0) {
        // A backward skip stops at the start, and the distance really moved is returned: -50 from
        // position 30 moves to 0 and gives -30.
        const size_t back = size_t(-bytes) < source->position ? size_t(-bytes) : source->position;
        source->position -= back;
        return -OPJ_OFF_T(back);
    }
    const size_t left = source->length - source->position;
    const size_t n = size_t(bytes) < left ? size_t(bytes) : left;
    source->position += n;
    return OPJ_OFF_T(n);
}

OPJ_BOOL SeekSource(OPJ_OFF_T position, void *user)
{
    auto source = static_cast<MemorySource *>(user);
    // The position just past the last byte is allowed; a read from there reports the end.
    if (position < 0 || size_t(position) > source->length)
        return OPJ_FALSE;
    source->position = size_t(position);
    return OPJ_TRUE;
}

void FreeSource(void *user)
{
    delete static_cast<MemorySource *>(user);
}

}  // namespace

void *CreateDecompressor()
{
    // Accepts the JP2 file format, not a bare codestream.
    opj_codec_t *codec = opj_create_decompress(OPJ_CODEC_JP2);
    if (codec) {
        opj_set_info_handler(codec, Quiet, nullptr);
        opj_set_warning_handler(codec, Quiet, nullptr);
        opj_set_error_handler(codec, Quiet, nullptr);
    }
    return codec;
}

void DefaultParameters(void *parameters)
{
    opj_set_default_decoder_parameters(static_cast<opj_dparameters_t *>(parameters));
}

void SetupDecoder(void *decompressor, void *parameters)
{
    opj_setup_decoder(static_cast<opj_codec_t *>(decompressor), static_cast<opj_dparameters_t *>(parameters));
}

void SetThreads(void *decompressor, int threads)
{
    // With 1 or less the codec keeps its own default.
    if (threads > 1)
        opj_codec_set_threads(static_cast<opj_codec_t *>(decompressor), threads);
}

// A stream over the caller's bytes: nothing copied, nothing freed but the
// stream's own position.
void *OpenMemoryStream(const UBYTE *buffer, size_t length)
{
    opj_stream_t *stream = opj_stream_create(OPJ_J2K_STREAM_CHUNK_SIZE, OPJ_TRUE);
    if (!stream)
        return nullptr;
    // Handing over FreeSource ties the record's life to the stream: CloseStream frees both.
    opj_stream_set_user_data(stream, new MemorySource{buffer, length, 0}, FreeSource);
    // The callbacks have no way to report the total, so the codec is told it here.
    opj_stream_set_user_data_length(stream, length);
    opj_stream_set_read_function(stream, ReadSource);
    opj_stream_set_skip_function(stream, SkipSource);
    opj_stream_set_seek_function(stream, SeekSource);
    return stream;
}

void CloseStream(void *stream)
{
    opj_stream_destroy(static_cast<opj_stream_t *>(stream));
}

void DestroyDecompressor(void *decompressor)
{
    opj_destroy_codec(static_cast<opj_codec_t *>(decompressor));
}

void *ReadHeader(void *decompressor, void *stream)
{
    opj_image_t *image = nullptr;
    if (!opj_read_header(static_cast<opj_stream_t *>(stream), static_cast<opj_codec_t *>(decompressor), &image)) {
        // A failed header may leave a partly built image or none; the destroy call accepts NULL.
        opj_image_destroy(image);
        return nullptr;
    }
    // The image now belongs to the caller, to be released with DestroyImage.
    return image;
}

bool Decode(void *decompressor, void *stream, void *image)
{
    auto codec = static_cast<opj_codec_t *>(decompressor);
    auto s = static_cast<opj_stream_t *>(stream);
    // Both steps must succeed, and the second is skipped when the first fails. On failure the
    // image is still the caller's to destroy.
    return opj_decode(codec, s, static_cast<opj_image_t *>(image)) && opj_end_decompress(codec, s);
}

void DestroyImage(void *image)
{
    opj_image_destroy(static_cast<opj_image_t *>(image));
}

}  // namespace standin::codec
