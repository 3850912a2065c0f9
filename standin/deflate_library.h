// "deflate.library": zlib streams for the class's PNG payloads, done by
// libdeflate and, at the strongest level, zopfli.
#pragma once

#include "host/exec.h"

namespace standin {

Interface *MakeDeflateInterface(Library *base);

}  // namespace standin
