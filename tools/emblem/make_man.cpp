// Writes the emblem(1) manual page from the command's own help texts, in
// roff that man fills to any width: paragraphs filled, each option a tagged
// paragraph, only the examples and sample lines kept as they stand.
#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

#include "tools/emblem/help.h"

namespace {

// Text as roff takes it: backslashes and minus signs escaped (a plain "-"
// may print as a hyphen, which a pasted option is not), a leading dot or
// quote made harmless.
std::string Escaped(const std::string &text)
{
    std::string out;
    for (size_t i = 0; i < text.size(); i++) {
        const char c = text[i];
        if (i == 0 && (c == '.' || c == '\''))
            out += "\\&";
        if (c == '\\')
            out += "\\e";
        else if (c == '-')
            out += "\\-";
        else
            out += c;
    }
    return out;
}

std::vector<std::string> Lines(const std::string &text)
{
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

size_t Indent(const std::string &line)
{
    const size_t first = line.find_first_not_of(' ');
    return first == std::string::npos ? line.size() : first;
}

// A help text's body: paragraphs of text; options ("  -x, --long ARG
// text", continued by lines indented further) as tagged paragraphs; other
// indented lines (sample output) as they stand.
void Body(const std::vector<std::string> &lines, size_t from)
{
    bool inParagraph = false, inSample = false;
    auto endSample = [&] {
        if (inSample)
            std::puts(".fi\n.RE");
        inSample = false;
    };
    for (size_t i = from; i < lines.size(); i++) {
        const std::string &line = lines[i];
        const size_t indent = Indent(line);
        if (line.empty()) {
            endSample();
            inParagraph = false;
            continue;
        }
        if (indent == 2 && line[2] == '-') {
            endSample();
            // The tag ends where two spaces do, the text follows it and the
            // lines indented further.
            const size_t gap = line.find("  ", 2);
            std::printf(".TP\n%s\n", Escaped(line.substr(2, gap == std::string::npos ? std::string::npos : gap - 2)).c_str());
            if (gap != std::string::npos)
                std::printf("%s\n", Escaped(line.substr(line.find_first_not_of(' ', gap))).c_str());
            for (; i + 1 < lines.size() && Indent(lines[i + 1]) > 4 && !lines[i + 1].empty(); i++)
                std::printf("%s\n", Escaped(lines[i + 1].substr(Indent(lines[i + 1]))).c_str());
            inParagraph = false;
            continue;
        }
        if (indent >= 2) {
            if (!inSample)
                std::puts(".RS 2\n.nf");
            inSample = true;
            std::printf("%s\n", Escaped(line.substr(2)).c_str());
            continue;
        }
        endSample();
        if (!inParagraph)
            std::puts(".PP");
        inParagraph = true;
        std::printf("%s\n", Escaped(line).c_str());
    }
    endSample();
}

// Each form of the command filled, its lines after the first indented,
// the command and verb in bold.
void Synopsis(const std::string &usage)
{
    std::vector<std::string> forms;
    for (const std::string &line : Lines(usage)) {
        std::string words = line.substr(Indent(line));
        if (words.rfind("usage: ", 0) == 0)
            words = words.substr(7);
        if (words.rfind("emblem ", 0) == 0)
            forms.push_back(words);
        else if (!forms.empty())
            forms.back() += " " + words;
    }
    for (const std::string &form : forms) {
        const size_t verb = form.find(' ', 7);
        std::printf(".PP\n.in +4n\n.ti -4n\n.B %s\n%s\n.in -4n\n", Escaped(form.substr(0, verb)).c_str(),
                    Escaped(verb == std::string::npos ? "" : form.substr(verb + 1)).c_str());
    }
}

}  // namespace

int main(int argc, char **argv)
{
    const char *version = argc > 1 ? argv[1] : "";
    std::printf(".TH EMBLEM 1 \"\" \"emblem %s\" \"User Commands\"\n", version);
    // Left-aligned and never hyphenated: every word pastes as it is.
    std::puts(".ad l\n.nh");
    std::puts(".SH NAME\nemblem \\- list, convert and make Apple icns icon files");
    std::puts(".SH SYNOPSIS\n.PD 0");
    Synopsis(emblem::Usage);
    std::puts(".PD");
    std::puts(".SH DESCRIPTION");
    Body(Lines(emblem::DescriptionText), 0);
    std::puts(".SH OPTIONS");
    for (const char *verb : {"info", "convert", "create"}) {
        std::printf(".SS emblem %s\n", verb);
        const std::vector<std::string> lines = Lines(emblem::HelpText(verb));
        size_t body = 0;
        while (body < lines.size() && !lines[body].empty())
            body++;
        Body(lines, body);
    }
    std::puts(".SH EXIT STATUS");
    Body(Lines(emblem::ExitStatusText), 0);
    std::puts(".SH EXAMPLES");
    // A note, then its command as it pastes.
    for (const std::string &line : Lines(emblem::ExamplesText)) {
        if (line.rfind("# ", 0) == 0)
            std::printf(".PP\n%s\n", Escaped(line.substr(2)).c_str());
        else
            std::printf(".RS 4\n.nf\n%s\n.fi\n.RE\n", Escaped(line).c_str());
    }
    std::puts(".SH SEE ALSO");
    std::puts("icns2png(1), png2icns(1), iconutil(1)");
    return 0;
}
