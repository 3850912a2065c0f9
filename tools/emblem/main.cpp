// emblem: lists and converts the pictures of Apple icns files through
// emblem.datatype.
#include <cstdio>

#include "tools/emblem/commands.h"
#include "tools/emblem/session.h"

namespace emblem {

const char Usage[] =
    "usage: emblem info [--json] FILE...\n"
    "       emblem convert [-p N | --picture N | --all] [-o OUT] [-j JOBS] FILE...\n"
    "       emblem --help | --version\n";

int UsageError(const std::string &what)
{
    std::fprintf(stderr, "emblem: %s\n%s", what.c_str(), Usage);
    return 2;
}

}  // namespace emblem

int main(int argc, char **argv)
{
    std::vector<std::string> args(argv + 1, argv + argc);
    if (args.empty())
        return emblem::UsageError("no command given");
    const std::string verb = args.front();
    args.erase(args.begin());
    if (verb == "--help" || verb == "-h") {
        std::fputs(emblem::Usage, stdout);
        return 0;
    }
    if (verb == "--version") {
        emblem::Session session;
        if (!session.ok()) {
            std::fprintf(stderr, "emblem: %s\n", session.StartError().c_str());
            return 1;
        }
        std::printf("%s\n", session.LibraryVersion().c_str());
        return 0;
    }
    if (verb == "info")
        return emblem::RunInfo(args);
    if (verb == "convert")
        return emblem::RunConvert(args);
    return emblem::UsageError("unknown command '" + verb + "'");
}
