// Runs the emblem command as a user runs it, and reads back what it wrote.
#pragma once

#include <string>
#include <vector>

#include "tests/support/icns_writer.h"

namespace testing_support {

struct Outcome {
    int status;  // the exit status, -1 when killed
    std::string out;
    std::string err;
};

// The command with its working directory in directory; stdout and stderr
// go to hidden files there.
Outcome RunEmblem(const std::string &directory, std::vector<std::string> args);

std::string ReadFile(const std::string &path);

struct Png {
    uint32_t width = 0, height = 0;
    icns::Bytes rgba;  // empty unless the file is an 8-bit RGBA PNG
};
Png ReadPng(const std::string &path);

}  // namespace testing_support
