// A PNG reader as strict as the strictest viewer: the whole file, not only
// what a decoder needs to reach the last row.
#pragma once

#include <cstdint>
#include <string>

#include "tests/support/icns_writer.h"

namespace testing_support {

// The file's pixels as 8-bit RGBA, when every chunk's CRC is right up to
// IEND, IEND comes last with nothing after it, no animation chunk is there,
// and both libspng and libpng's simplified reader decode it, to the same
// pixels where no colour space chunk asks libpng to convert them; else
// empty, with why.
icns::Bytes DecodePngStrictly(const uint8_t *bytes, size_t size, uint32_t *width, uint32_t *height, std::string *why);

}  // namespace testing_support
