// The process made ready before anything is opened or any thread starts:
// what it inherited that would otherwise surprise a run.
#pragma once

#include <sys/types.h>

namespace emblem {

// Fills a closed standard descriptor with /dev/null opened the wrong way
// round, so that no file opened later takes its number and a read or write
// of it fails as on a closed one; ignores SIGXFSZ, so that a file-size
// limit is a failed write (EFBIG) rather than a silent death; reads the
// umask, which can only be read by setting it.
void StartProcess();

// The umask as StartProcess read it.
mode_t FileCreationMask();

}  // namespace emblem
