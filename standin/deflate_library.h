// "deflate.library": zlib streams for the class's PNG payloads, done by
// libdeflate.
#pragma once

#include "host/exec.h"

namespace standin {

Interface *MakeDeflateInterface(Library *base);

}  // namespace standin
