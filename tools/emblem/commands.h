// The emblem command's verbs; each returns the exit code (0, 1 failures,
// 2 bad usage).
#pragma once

#include <string>
#include <vector>

namespace emblem {

int RunInfo(const std::vector<std::string> &args);
int RunConvert(const std::vector<std::string> &args);

// 2 after printing the usage, with what was wrong.
int UsageError(const std::string &what);
// The verb's help on standard output; 0, or 1 when it could not be written.
int PrintHelp(const std::string &verb);

}  // namespace emblem
