// Writing an 8-bit RGBA PNG file in one piece: to a temporary file beside
// the target, renamed into place only when complete.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace emblem {

// Empty on success, else why the file could not be written.
std::string WritePng(const std::string &path, uint32_t width, uint32_t height, const std::vector<uint8_t> &rgba);

}  // namespace emblem
