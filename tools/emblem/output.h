// Where the command's PNG files go, written whole or not at all. A regular
// file (or a name that does not exist) is replaced by a temporary file
// beside it renamed into place, keeping the old file's mode, owner and
// group; a device, FIFO or pipe is written into; "-" is standard output;
// anything else is refused. A name the user gave is followed through its
// links by the kernel; a name the command made up is never followed.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace emblem {

// An 8-bit RGBA PNG of the pixels; empty when encoding failed, with why.
// smallest: the smallest file zlib can make, at several times the time.
std::vector<uint8_t> EncodePng(uint32_t width, uint32_t height, const std::vector<uint8_t> &rgba, bool smallest,
                               std::string *failure);

// Empty on success, else why the target was not written. The rename keeps
// a half-written file from ever appearing; sync also waits until the file
// and its name are on disk, which costs more than a small icon's decoding.
enum class OutputName { Given, Made };
std::string WriteOutput(const std::string &target, OutputName name, const std::vector<uint8_t> &bytes, bool sync);

// Removes the temporary files still being written when SIGINT, SIGTERM or
// SIGHUP arrives, then dies of that signal. Called once, before any thread.
void RemoveTemporariesOnSignals();

// Flushes and closes standard output; false, with a message on standard
// error, when what was written did not all arrive.
bool CloseStandardOutput();

}  // namespace emblem
