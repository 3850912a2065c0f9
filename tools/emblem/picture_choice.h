// Choosing pictures by what they are rather than by number: --size and
// --largest choose from what the file's element kinds say (size, and the
// element's own bits), so only the chosen picture is decoded, and its
// failure is that picture's own.
#pragma once

#include <vector>

#include "tools/emblem/options.h"
#include "tools/emblem/session.h"

namespace emblem {

// Every picture of the size, in picture order; with best, only the one of
// the element's most bits (32 before 8 before 4 before one), the first of
// equals.
std::vector<ULONG> PicturesOfSize(const Directory &directory, Size size, bool best);
// The picture of most pixels, then of the element's most bits, then the first.
std::vector<ULONG> LargestPicture(const Directory &directory);

}  // namespace emblem
