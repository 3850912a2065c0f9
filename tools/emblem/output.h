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
#include <span>

namespace emblem {

// Empty on success, else why the target was not written. The rename keeps
// a half-written file from ever appearing; sync also waits until the file
// and its name are on disk, which costs more than a small icon's decoding.
enum class OutputName { Given, Made };
struct OutputResult {
    std::string failure;  // empty when written
    // The cause is the run's, not the file's: its folder takes no new file
    // (no permission, read-only, full), or standard output failed.
    bool ofRun = false;
};
OutputResult WriteOutput(const std::string &target, OutputName name, std::span<const uint8_t> bytes, bool sync);

// Whether a name ends in a picture format's extension (.png, .jpg, .jpeg,
// .svg, .gif, .webp), or in .icns, in any case: what a name given with -o
// says it holds, so that neither verb writes the other's format over it.
bool NamesAPicture(const std::string &name);
bool NamesAnIcon(const std::string &name);
// Whether the file a name reaches (links followed) is one of the files
// named ("-": standard input): an output that is an input is refused as
// such, whatever its name says.
bool IsOneOf(const std::string &name, const std::vector<std::string> &files);
// The name with its extension replaced.
std::string WithExtension(const std::string &name, const char *extension);

// Flushes and closes standard output; false, with a message on standard
// error unless a write to it already failed, when what was written did not
// all arrive.
bool CloseStandardOutput();

}  // namespace emblem
