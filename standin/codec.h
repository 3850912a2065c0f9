// "openjpeg.library": the codec's operations under their 1.x names, done
// by OpenJPEG 2.5.
#pragma once

#include <cstddef>

#include "host/exec.h"

namespace standin {

Interface *MakeOpenJpegInterface(Library *base, ULONG version);

// For benchmarks: how many threads a decompressor uses; 0 restores the
// library's own choice.
void SetDecoderThreads(int threads);

// The codec itself, in terms that need no codec header.
namespace codec {
void *CreateDecompressor();
void DefaultParameters(void *parameters);
void SetupDecoder(void *decompressor, void *parameters, int threads);
void *OpenMemoryStream(const UBYTE *buffer, size_t length);
void CloseStream(void *stream);
void DestroyDecompressor(void *decompressor);
void *ReadHeader(void *decompressor, void *stream);
bool Decode(void *decompressor, void *stream, void *image);
void DestroyImage(void *image);
}  // namespace codec

}  // namespace standin
