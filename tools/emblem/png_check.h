// Whether a PNG payload may be written out as it is: only a file that every
// strict reader takes whole and shows as the class decoded it.
#pragma once

#include <cstdint>
#include <span>

namespace emblem {

// A whole PNG file of 8-bit RGBA pixels, width x height, not interlaced:
// the signature, IHDR first, every chunk's CRC right, the IDAT chunks one
// run whose zlib stream ends with its Adler-32 where they end and inflates
// to exactly the filtered rows (each row's filter byte one PNG knows), IEND
// last with nothing after it; no animation chunks and no critical chunk
// other than IHDR, PLTE, IDAT and IEND. The rows are inflated a window at
// a time, so that a stream that inflates to more stops there and no block
// of the rows' size is made.
bool IsWholeRgba8Png(std::span<const uint8_t> bytes, uint32_t width, uint32_t height);

}  // namespace emblem
