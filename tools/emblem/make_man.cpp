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
    std::puts(".SH NAME\nemblem \\- list and convert the pictures of Apple icns icon files");
    std::puts(".SH SYNOPSIS");
    Verbatim(emblem::Usage);
    std::puts(".SH DESCRIPTION");
    Verbatim(emblem::HelpText(""));
    for (const char *verb : {"info", "convert"}) {
        std::printf(".SH %s\n", std::string(verb) == "info" ? "INFO" : "CONVERT");
        Verbatim(emblem::HelpText(verb));
    }
    return 0;
}
