// Runs the emblem command as a user runs it, and reads back what it wrote.
#pragma once

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <functional>
#include <sys/types.h>

#include "tests/support/icns_writer.h"
#include "tests/support/platform_test.h"

namespace testing_support {

struct Outcome {
    int status;  // the exit status, -1 when killed
    std::string out;
    std::string err;
    int signal = 0;  // the signal that ended it
};

struct RunOptions {
    // Written to the command's standard input through a pipe.
    std::string input;
    // Where standard output goes instead of a hidden file; out stays empty.
    std::string outputPath;
    // Called with the command's process while it runs.
    std::function<void(pid_t)> whileRunning;
};

// A program built here with its working directory in directory; stdout and
// stderr go to hidden files there.
Outcome RunProgram(const std::string &program, const std::string &directory, std::vector<std::string> args,
                   const RunOptions &run = RunOptions());
// The command, so.
Outcome RunEmblem(const std::string &directory, std::vector<std::string> args, const RunOptions &run = RunOptions());

// Runs the command, stopping it until seen(pid) holds, then does what to it
// (a signal, a change to the folders) while it is stopped; *met: whether
// seen() ever held.
Outcome StopAndDo(const std::string &folder, const std::vector<std::string> &args, const std::function<bool(pid_t)> &seen,
                  const std::function<void(pid_t)> &what, bool *met);

std::string ReadFile(const std::string &path);

// The words that run a program built here: under the emulator when it was
// built for another CPU; and the same as one line for a shell.
std::vector<std::string> CommandLine(const std::string &program);
std::string ShellCommand(const std::string &program);

struct Png {
    uint32_t width = 0, height = 0;
    icns::Bytes rgba;  // empty unless the file is an 8-bit RGBA PNG
};
Png ReadPng(const std::string &path);

// Tests of the command: it runs in a folder of the test's own.
class CommandTest : public ::testing::Test {
protected:
    Outcome Emblem(std::vector<std::string> args, const RunOptions &run = RunOptions())
    {
        return RunEmblem(dir.Path(""), std::move(args), run);
    }
    Png ReadPng(const std::string &name) { return testing_support::ReadPng(dir.Path(name)); }

    TempDir dir;
};

}  // namespace testing_support
