// The codec library's interface: each decompressor, stream and image is
// counted, and making a decompressor or a stream can be made to fail.
#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <thread>

#include "host/openjpeg.h"
#include "standin/codec.h"
#include "standin/internal.h"

namespace standin {
namespace {

// An opj_dinfo_t pointer that a caller holds is really one of these, cast. CreateDecompress
// allocates it and DestroyDecompress deletes it, so a pointer from elsewhere must not be passed to
// the functions that cast it back.
struct Decompressor {
    void *codec;
    unsigned long pixels;  // the picture's, once its header was read; 0 before
};

// Stands behind each opj_cio_t. The buffer and length are kept beside the open stream so that
// ReadHeader can open a second stream over the same bytes; the buffer must therefore stay valid
// until then, and CioClose does not free it.
struct Stream {
    void *stream;
    UBYTE *buffer;
    LONG length;
};

// 0 means that no count was chosen and DecoderThreads goes by the hardware.
std::atomic<int> chosenThreads{0};

// Bounded: on icon-sized payloads more threads than this only cost time.
int DecoderThreads()
{
    if (int chosen = chosenThreads.load())
        return chosen;
    // hardware_concurrency may return 0 when the number is unknown; the clamp turns that into 1,
    // and 16 cores into 4. A count set through SetDecoderThreads skips the clamp.
    const int cores = int(std::thread::hardware_concurrency());
    return std::clamp(cores, 1, 4);
}

// Only an image that exists is counted, which matches ImageDestroy, where a null one does not
// count down.
opj_image_t *CountedImage(void *image)
{
    if (image)
        CountUp(Resource::CodecObject);
    return static_cast<opj_image_t *>(image);
}

opj_dinfo_t *CreateDecompress(OpenJPEGIFace *, LONG format)
{
    // The format is tested first, so a request for another format never reaches ShouldFail.
    if (format != CODEC_JP2 || ShouldFail(Allocation::Decompressor))
        return nullptr;
    void *codec = codec::CreateDecompressor();
    if (!codec)
        return nullptr;
    CountUp(Resource::CodecObject);
    return reinterpret_cast<opj_dinfo_t *>(new Decompressor{codec, 0});
}

void SetDefaultParameters(OpenJPEGIFace *, opj_dparameters_t *parameters)
{
    codec::DefaultParameters(parameters);
}

void SetupDecoder(OpenJPEGIFace *, opj_dinfo_t *dinfo, opj_dparameters_t *parameters)
{
    codec::SetupDecoder(reinterpret_cast<Decompressor *>(dinfo)->codec, parameters);
}

opj_cio_t *CioOpen(OpenJPEGIFace *, opj_dinfo_t *, UBYTE *buffer, LONG length)
{
    // A negative length has to be refused before the cast to size_t below, which would make -1 an
    // enormous size.
    if (length < 0 || ShouldFail(Allocation::Stream))
        return nullptr;
    void *stream = codec::OpenMemoryStream(buffer, size_t(length));
    if (!stream)
        return nullptr;
    CountUp(Resource::CodecObject);
    return reinterpret_cast<opj_cio_t *>(new Stream{stream, buffer, length});
}

// The header alone, read by a codec of its own so that the caller's
// decompressor still decodes from the start of the payload.
opj_image_t *ReadHeader(OpenJPEGIFace *, opj_dinfo_t *dinfo, opj_cio_t *cio)
{
    auto stream = reinterpret_cast<Stream *>(cio);
    void *codec = codec::CreateDecompressor();
    void *headerStream = codec::OpenMemoryStream(stream->buffer, size_t(stream->length));
    opj_dparameters_t parameters;
    void *image = nullptr;
    // Either of the two may have failed on its own, so the clean-up below tests each separately.
    if (codec && headerStream) {
        codec::DefaultParameters(&parameters);
        codec::SetupDecoder(codec, &parameters);
        image = codec::ReadHeader(codec, headerStream);
    }
    if (image) {
        const auto *header = static_cast<opj_image_t *>(image);
        // Remembered for Decode, which picks its thread count by it: a header spanning 0 to 48
        // both ways gives 2304. If no header was read through this function, the 0 from
        // CreateDecompress stays and Decode uses DecoderThreads().
        reinterpret_cast<Decompressor *>(dinfo)->pixels = (unsigned long)(header->x1 - header->x0) * (header->y1 - header->y0);
    }
    if (headerStream)
        codec::CloseStream(headerStream);
    if (codec)
        codec::DestroyDecompressor(codec);
    return CountedImage(image);
}

opj_image_t *Decode(OpenJPEGIFace *, opj_dinfo_t *dinfo, opj_cio_t *cio)
{
    auto decompressor = reinterpret_cast<Decompressor *>(dinfo);
    void *codec = decompressor->codec;
    void *stream = reinterpret_cast<Stream *>(cio)->stream;
    // A small picture is decoded on the caller's thread alone.
    codec::SetThreads(codec, decompressor->pixels && decompressor->pixels < ThreadedPixels ? 1 : DecoderThreads());
    // The header is read again here, on the decompressor's own codec and stream, because it yields
    // the image that the decode then fills.
    void *image = codec::ReadHeader(codec, stream);
    if (image && !codec::Decode(codec, stream, image)) {
        // A failed decode destroys its image before it was ever counted, so the count of live
        // objects needs no correction.
        codec::DestroyImage(image);
        image = nullptr;
    }
    return CountedImage(image);
}

void CioClose(OpenJPEGIFace *, opj_cio_t *cio)
{
    auto stream = reinterpret_cast<Stream *>(cio);
    codec::CloseStream(stream->stream);
    delete stream;
    CountDown(Resource::CodecObject);
}

void DestroyDecompress(OpenJPEGIFace *, opj_dinfo_t *dinfo)
{
    auto decompressor = reinterpret_cast<Decompressor *>(dinfo);
    codec::DestroyDecompressor(decompressor->codec);
    delete decompressor;
    CountDown(Resource::CodecObject);
}

void ImageDestroy(OpenJPEGIFace *, opj_image_t *image)
{
    if (!image) {
        // A null release gets a tally of its own and leaves the count of live objects alone.
        CountUp(Resource::CodecNullRelease);
        return;
    }
    codec::DestroyImage(image);
    CountDown(Resource::CodecObject);
}

}  // namespace

// Takes effect at the next Decode, which asks for the count each time; 0 goes back to the
// hardware's. A picture known to be small still gets one thread.
void SetDecoderThreads(int threads)
{
    chosenThreads = threads;
}

Interface *MakeOpenJpegInterface(Library *base, ULONG version)
{
    auto i = NewInterface<OpenJPEGIFace>(base, version);
    i->vopj_create_decompress = CreateDecompress;
    i->vopj_set_default_decoder_parameters = SetDefaultParameters;
    i->vopj_setup_decoder = SetupDecoder;
    i->vopj_cio_open = CioOpen;
    i->vopj_decode = Decode;
    i->vopj_cio_close = CioClose;
    i->vopj_destroy_decompress = DestroyDecompress;
    i->vopj_image_destroy = ImageDestroy;
    i->vopj_read_header = ReadHeader;
    return i;
}

}  // namespace standin
