// Whether a PNG payload may be written out as it is: only a file that every
// strict reader takes whole and shows as the class decoded it.
#pragma once

#include <cstdint>
#include <span>

namespace emblem {

// A whole PNG file of 8-bit RGBA pixels, width x height, not interlaced,
// of the chunk rules of format/png_layout (every CRC right, the image data
// one run, the end chunk last with nothing after it), whose zlib stream
// ends with its Adler-32 where the image data ends and inflates to exactly
// the filtered rows, each row's filter one PNG has. The rows are inflated
// a window at a time, so that a stream that inflates to more stops there
// and no block of the rows' size is made.
bool IsWholeRgba8Png(std::span<const uint8_t> bytes, uint32_t width, uint32_t height);

}  // namespace emblem
