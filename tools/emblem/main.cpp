// emblem: lists and converts the pictures of Apple icns files through
// emblem.datatype.
#include <clocale>
#include <cstdio>

#include "tools/emblem/commands.h"
#include "tools/emblem/help.h"
#include "tools/emblem/messages.h"
#include "tools/emblem/output.h"
#include "tools/emblem/process_start.h"
#include "tools/emblem/temporary_files.h"
#include "tools/emblem/session.h"

namespace emblem {

// Dispatches the command line: main takes the first argument as the verb and hands the rest to
// RunInfo, RunConvert or RunCreate, whose result becomes the exit status. Help and version
// requests are answered before the signal setup. Usage errors go to stderr and give 2, while help
// and version print to stdout and give 1 when closing it fails.
int UsageError(const std::string &what, const std::string &verb)
{
    const char *usage = verb == "info" ? InfoUsage : verb == "convert" ? ConvertUsage : verb == "create" ? CreateUsage : Usage;
    std::fprintf(stderr, "emblem: %s\n%s", what.c_str(), usage);
    if (!verb.empty())
        std::fprintf(stderr, "see 'emblem help %s'\n", verb.c_str());
    return 2;
}

int PrintHelp(const std::string &verb)
{
    std::fputs(HelpText(verb), stdout);
    if (verb.empty()) {
        std::fputs("\n", stdout);
        std::fputs(Usage, stdout);
    }
    // Output is buffered, so a full disk may show only at the close, which is why that result
    // decides the status.
    return CloseStandardOutput() ? 0 : 1;
}

}  // namespace emblem

int main(int argc, char **argv)
{
    emblem::StartProcess();
    // Names are shown as the locale's encoding prints them; nothing else of
    // the locale is taken, so numbers and messages read the same everywhere.
    std::setlocale(LC_CTYPE, "");
    std::vector<std::string> args(argv + 1, argv + argc);
    if (args.empty())
        return emblem::UsageError("no command given");
    const std::string verb = args.front();
    args.erase(args.begin());
    if (verb == "--help" || verb == "-h")
        return emblem::PrintHelp("");
    if (verb == "help") {
        const std::string about = args.empty() ? "" : args.front();
        if (args.size() > 1 || !emblem::HelpText(about))
            return emblem::UsageError("help takes one of: info, convert, create");
        return emblem::PrintHelp(about);
    }
    if (verb == "--version" || verb == "-V" || verb == "version") {
        emblem::Session session;
        if (!session.ok()) {
            std::fprintf(stderr, "emblem: %s\n", session.StartError().c_str());
            return 1;
        }
        std::printf("emblem %s\n%s\n", EMBLEM_VERSION, session.LibraryVersion().c_str());
        return emblem::CloseStandardOutput() ? 0 : 1;
    }
    emblem::RemoveTemporariesOnSignals();
    if (verb == "info")
        return emblem::RunInfo(args);
    if (verb == "convert")
        return emblem::RunConvert(args);
    if (verb == "create")
        return emblem::RunCreate(args);
    // iconutil's habits, and a file given as the first word: what to type.
    if (const std::string hint = emblem::HabitHint(verb, args); !hint.empty()) {
        std::fprintf(stderr, "emblem: %s\n", hint.c_str());
        return 2;
    }
    return emblem::UsageError("unknown command " + emblem::QuotedWord(verb));
}
