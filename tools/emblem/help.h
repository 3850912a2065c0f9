// The command's help, one text for --help, "emblem help VERB" and the
// emblem(1) manual page.
#pragma once

#include <string>

namespace emblem {

extern const char Usage[];
// One verb's usage; what follows "Exit status" and "Examples" in the
// manual (examples as "$ command" lines, each after a "# note" line).
extern const char InfoUsage[];
extern const char ConvertUsage[];
extern const char CreateUsage[];
extern const char ExitStatusText[];
extern const char ExamplesText[];
// What the command is for: the manual's DESCRIPTION.
extern const char DescriptionText[];

// The whole help for verb "" (the command), "info", "convert" or "create"; NULL for
// any other verb.
const char *HelpText(const std::string &verb);

}  // namespace emblem
