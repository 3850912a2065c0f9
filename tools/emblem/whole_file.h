// A file read whole into memory, as it was opened: a FIFO or device is
// seen for what it is before anything is read, so that it cannot block the
// run, and a file larger than its kind can be is refused before it is read.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace emblem {

// Empty, or what is wrong in the words Unix tools use ("No such file or
// directory", "Is a directory", "not a regular file"); over largest bytes,
// tooLarge ("larger than any icon file (256 MiB)"). info: the file opened.
std::string ReadWholeFile(const std::string &path, size_t largest, const std::string &tooLarge,
                          std::vector<uint8_t> *bytes, struct stat *info);

}  // namespace emblem
