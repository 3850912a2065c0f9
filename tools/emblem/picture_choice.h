// Choosing pictures by what they are rather than by number: --size and
// --largest look at every picture's header.
#pragma once

#include <vector>

#include "tools/emblem/options.h"
#include "tools/emblem/session.h"

namespace emblem {

// Every picture of the size, in file order; with best, only the one of
// most depth (32-bit before indexed before one-bit), the first of equals.
std::vector<ULONG> PicturesOfSize(Session &session, const std::string &file, ULONG count, const Directory &directory,
                                  Size size, bool best);
// The picture of most pixels, the deepest of equals; none when no picture loads.
std::vector<ULONG> LargestPicture(Session &session, const std::string &file, ULONG count, const Directory &directory);

}  // namespace emblem
