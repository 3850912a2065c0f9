// The command's options, read as getopt tools read them: "-p 3", "-p3",
// "--picture 3", "--picture=3"; "--" ends the options, "-" is a file; a
// repeated option keeps its last value.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "host/types.h"

namespace emblem {

struct Size {
    ULONG width, height;
};

struct ConvertOptions {
    std::optional<ULONG> picture;
    std::optional<Size> size;
    bool largest = false;
    bool all = false;
    std::optional<std::string> out;
    unsigned jobs = 0;  // 0: one per core
    bool sync = false;
    bool smallest = false;  // the PNG encoder's smallest files rather than its fastest
    bool help = false;
    std::vector<std::string> files;
};

struct InfoOptions {
    bool json = false;
    bool verbose = false;  // why each invalid picture is invalid
    unsigned jobs = 0;  // 0: one per core
    bool help = false;
    std::vector<std::string> files;
};

// Empty when the arguments make sense, else what is wrong with them.
std::string ParseConvertOptions(const std::vector<std::string> &args, ConvertOptions *options);
std::string ParseInfoOptions(const std::vector<std::string> &args, InfoOptions *options);

}  // namespace emblem
