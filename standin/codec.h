// "openjpeg.library": the codec's operations under their 1.x names, done
// by OpenJPEG 2.5.
#pragma once

#include <cstddef>

#include "host/exec.h"

namespace standin {

Interface *MakeOpenJpegInterface(Library *base, ULONG version);

// How many threads a decompressor uses for a picture large enough to gain
// from them (ThreadedPixels, told by the header the caller read first, as
// the class does); 0 restores the library's own choice.
void SetDecoderThreads(int threads);
// The fewest pixels a picture must have for its decoding to be given
// threads: below, making and joining the codec's thread pool costs more than
// the threads save (a 16 x 16 picture takes 0.1 ms on one thread and 4.8 ms
// with a pool of four; two threads break even at 128 x 128, four win from
// 256 x 256).
inline constexpr unsigned long ThreadedPixels = 256 * 256;

// The codec itself, in terms that need no codec header.
namespace codec {
void *CreateDecompressor();
void DefaultParameters(void *parameters);
void SetupDecoder(void *decompressor, void *parameters);
// Before the decompressor reads its header.
void SetThreads(void *decompressor, int threads);
void *OpenMemoryStream(const UBYTE *buffer, size_t length);
void CloseStream(void *stream);
void DestroyDecompressor(void *decompressor);
void *ReadHeader(void *decompressor, void *stream);
bool Decode(void *decompressor, void *stream, void *image);
void DestroyImage(void *image);
}  // namespace codec

}  // namespace standin
