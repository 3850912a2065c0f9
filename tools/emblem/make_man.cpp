// Writes the emblem(1) manual page from the command's own help text.
#include <cstdio>
#include <string>

#include "tools/emblem/help.h"

namespace {

// Text as it stands, in a block that keeps its lines.
void Verbatim(const char *text)
{
    std::puts(".nf");
    for (const char *c = text; *c; c++) {
        if (*c == '\\')
            std::fputs("\\e", stdout);
        else if (*c == '-')
            std::fputs("\\-", stdout);
        else if ((c == text || c[-1] == '\n') && (*c == '.' || *c == '\''))
            std::fputs("\\&", stdout), std::putchar(*c);
        else
            std::putchar(*c);
    }
    std::puts(".fi");
}

}  // namespace

int main(int argc, char **argv)
{
    const char *version = argc > 1 ? argv[1] : "";
    std::printf(".TH EMBLEM 1 \"\" \"emblem %s\" \"User Commands\"\n", version);
    std::puts(".SH NAME\nemblem \\- list, convert and make Apple icns icon files");
    std::puts(".SH SYNOPSIS");
    const std::string usage = emblem::Usage;
    Verbatim(usage.substr(usage.find("emblem")).c_str());
    std::puts(".SH DESCRIPTION");
    Verbatim(emblem::HelpText(""));
    std::puts(".SH OPTIONS");
    for (const char *verb : {"info", "convert", "create"})
        Verbatim(emblem::HelpText(verb));
    std::puts(".SH EXIT STATUS");
    Verbatim(emblem::ExitStatusText);
    std::puts(".SH EXAMPLES");
    Verbatim(emblem::ExamplesText);
    std::puts(".SH SEE ALSO");
    std::puts("icns2png(1), png2icns(1), iconutil(1)");
    return 0;
}
