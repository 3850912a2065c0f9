// The emblem command's verbs; each returns the exit code (0, 1 failures,
// 2 bad usage).
#pragma once

#include <string>
#include <vector>

namespace emblem {

int RunInfo(const std::vector<std::string> &args);
int RunConvert(const std::vector<std::string> &args);
int RunCreate(const std::vector<std::string> &args);

// Why "-" is refused when standard input is a terminal: a run would wait
// in silence for a file typed in.
inline const char TerminalInput[] = "standard input is a terminal: give a FILE, or < FILE, or a pipe";
// And a terminal as standard output, which the bytes would garble, and could drive.
inline const char TerminalOutput[] = "standard output is a terminal: give -o FILE, or send it to a file or pipe";

// 2 after printing what was wrong and the usage: the verb's, with where its
// help is, or the command's.
int UsageError(const std::string &what, const std::string &verb = "");
// The verb's help on standard output; 0, or 1 when it could not be written.
int PrintHelp(const std::string &verb);

}  // namespace emblem
