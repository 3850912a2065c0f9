/*
 * Turns each verb's arguments into its options structure, or into one sentence saying what is
 * wrong, with an empty string for success. Each Parse...Options function lists its options as a
 * table of Option entries whose callbacks write into the caller's structure, and ParseOptions runs
 * the arguments through that table. Checks of options against each other come after it, since they
 * need the whole command line, and are skipped when help was asked for. On an error the structure
 * may already be partly filled. IntoDirectory and DefaultCreateOutput also look at the file
 * system, so their answers can change with it.
 */
#include "tools/emblem/options.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <functional>

#include "tools/emblem/messages.h"

namespace emblem {
namespace {

// take runs as soon as its option is met, and gets an empty string when takesValue is false. The
// callbacks hold pointers or references to the caller's variables, so an entry must not outlive
// them.
struct Option {
    char shortName;  // 0: none
    const char *longName;
    bool takesValue;
    // Empty when the value is taken, else what is wrong with it.
    std::function<std::string(const std::string &value)> take;
};

// Files and options may be mixed in any order. The first error ends the parse, with the options
// before it already applied, and a repeated option calls take again, so whether the last value
// wins or values add up is the callback's choice.
std::string ParseOptions(const std::vector<std::string> &args, const std::vector<Option> &options,
                         std::vector<std::string> *files)
{
    bool optionsEnded = false;
    for (size_t i = 0; i < args.size(); i++) {
        const std::string &arg = args[i];
        // A lone "-" is a file, standard input, and so is an empty argument. The size test also
        // guards arg[1] below.
        if (optionsEnded || arg == "-" || arg.size() < 2 || arg[0] != '-') {
            files->push_back(arg);
            continue;
        }
        if (arg == "--") {
            optionsEnded = true;
            continue;
        }
        const bool isLong = arg[1] == '-';
        const size_t equals = isLong ? arg.find('=') : std::string::npos;
        // For "--size=32x32" equals is 6, so the name is the 4 characters from 2, "size". Without
        // '=' the count is npos - 2, still far past the end, and substr stops at the end of the
        // argument.
        const std::string name = isLong ? arg.substr(2, equals - 2) : arg.substr(1, 1);
        const Option *match = nullptr;
        for (const Option &option : options)
            if (isLong ? name == option.longName : option.shortName && name[0] == option.shortName)
                match = &option;
        // Names must match in full, with no abbreviations. The message leaves out what follows '='
        // or the first letter.
        if (!match)
            return "unknown option " + QuotedWord(isLong ? arg.substr(0, equals) : arg.substr(0, 2));
        const std::string shown = isLong ? "--" + name : "-" + name;
        std::string value;
        // The value may be attached, as in "--jobs=4" or "-j4", or be the next argument, which is
        // taken even if it begins with '-', so that "-o -" works. "--jobs=" gives an empty value,
        // which take has to judge.
        if (match->takesValue) {
            if (isLong && equals != std::string::npos)
                value = arg.substr(equals + 1);
            else if (!isLong && arg.size() > 2)
                value = arg.substr(2);
            else if (i + 1 < args.size())
                value = args[++i];
            else
                return shown + " needs a value";
        } else if (equals != std::string::npos || (!isLong && arg.size() > 2)) {
            // Short options cannot be bundled: "-vq" stops here as a value given to -v.
            return shown + " takes no value";
        }
        const std::string wrong = match->take(value);
        if (!wrong.empty())
            return shown + " " + wrong;
    }
    // Only file arguments are counted, so "-o -" may stand beside one "-" input.
    if (std::count(files->begin(), files->end(), "-") > 1)
        return "standard input can be read only once";
    return "";
}

bool ParseNumber(const std::string &text, unsigned long long limit, unsigned long long *value)
{
    // strtoull would accept spaces and a sign, so only digits get through to it. Twenty digits are
    // enough for the largest 64-bit number, 18446744073709551615.
    if (text.empty() || text.size() > 20 || text.find_first_not_of("0123456789") != std::string::npos)
        return false;
    // strtoull reports overflow only through errno, which it does not clear on success. Since
    // *value is written before the limit is checked, callers may use it only when the result is
    // true.
    errno = 0;
    *value = std::strtoull(text.c_str(), nullptr, 10);
    return errno == 0 && *value <= limit;
}

// N for N x N, or WxH, in pixels; with "@2x", in points at twice the scale.
bool ParseSize(std::string text, Size *size)
{
    size->scale = 1;
    // The suffix goes first, or its own 'x' would be taken for the one between width and height.
    // "16x16@2x" gives width 16, height 16 and scale 2, with the points left unmultiplied.
    if (text.size() > 3 && text.compare(text.size() - 3, 3, "@2x") == 0) {
        size->scale = 2;
        text.resize(text.size() - 3);
    }
    const size_t x = text.find('x');
    unsigned long long width, height;
    if (x == std::string::npos) {
        if (!ParseNumber(text, 65535, &width) || width == 0)
            return false;
        size->width = size->height = ULONG(width);
        return true;
    }
    // A missing side, as in "32x", fails as an empty number, and a second 'x' as a character that
    // is no digit. The limit of 65535 also makes the casts to ULONG lossless.
    if (!ParseNumber(text.substr(0, x), 65535, &width) || !ParseNumber(text.substr(x + 1), 65535, &height) ||
        width == 0 || height == 0)
        return false;
    size->width = ULONG(width);
    size->height = ULONG(height);
    return true;
}

Option JobsOption(unsigned *jobs)
{
    // The pointer is captured by value, because the parameter itself is gone once this returns.
    // The limit of 1048576 fits an unsigned, and 0 is let through.
    return {'j', "jobs", true, [jobs](const std::string &value) {
                unsigned long long number;
                if (!ParseNumber(value, 1u << 20, &number))
                    return std::string("takes a number of jobs, 0 for one per core");
                *jobs = unsigned(number);
                return std::string();
            }};
}

Option QuietOption(bool *quiet)
{
    return {'q', "quiet", false, [quiet](const std::string &) { *quiet = true; return std::string(); }};
}

// Shared by convert and create, so both refuse the pair in the same words.
const char QuietAndVerbose[] = "-q and -v ask for opposites: give one";

Option OutputOption(std::optional<std::string> *out)
{
    return {'o', "output", true, [out](const std::string &value) {
                // Refusing an empty name here is what lets IntoDirectory call back() on the
                // output.
                if (value.empty())
                    return std::string("takes an output name");
                *out = value;
                return std::string();
            }};
}

}  // namespace

// Answers from the options first, and asks the file system only about an -o name without a
// trailing slash. "out/" counts as a directory even if it does not exist yet, and "-" does not.
bool IntoDirectory(const ConvertOptions &options)
{
    if (options.all || options.iconset || options.iconsetBeside)
        return true;
    if (!options.out || *options.out == "-")
        return false;
    std::error_code error;
    return options.out->back() == '/' || std::filesystem::is_directory(*options.out, error);
}

std::string ParseConvertOptions(const std::vector<std::string> &args, ConvertOptions *options)
{
    // Kept apart until the parse is over, because ParseOptions is appending the other files to
    // options->files meanwhile.
    std::optional<std::string> iconsetFile;
    const std::vector<Option> known = {
        {'p', "picture", true,
         [&](const std::string &value) {
             unsigned long long number;
             if (!ParseNumber(value, 0xFFFFFFFFull, &number))
                 return std::string("takes a picture number from 0 to 4294967295");
             // The limit above is the largest 32-bit value, so the cast loses nothing.
             options->picture = ULONG(number);
             return std::string();
         }},
        {0, "size", true,
         [&](const std::string &value) {
             // Parsed into a local, since ParseSize sets the scale even for a text it then
             // refuses.
             Size size;
             if (!ParseSize(value, &size))
                 return std::string("takes a size in pixels, N or WxH, or in points with @2x");
             options->size = size;
             return std::string();
         }},
        {0, "type", true,
         [&](const std::string &value) {
             if (value.empty() || value.size() > 4)
                 return std::string("takes an element type of up to four characters (is32, ic10)");
             // Types are four characters, so a shorter one is filled with spaces: "ab" becomes
             // "ab" and two spaces.
             options->type = value + std::string(4 - value.size(), ' ');
             return std::string();
         }},
        {0, "largest", false, [&](const std::string &) { options->largest = true; return std::string(); }},
        {0, "all", false, [&](const std::string &) { options->all = true; return std::string(); }},
        OutputOption(&options->out),
        JobsOption(&options->jobs),
        {0, "sync", false, [&](const std::string &) { options->sync = true; return std::string(); }},
        {0, "smallest", false, [&](const std::string &) { options->smallest = true; return std::string(); }},
        {0, "recompress", false, [&](const std::string &) { options->recompress = true; return std::string(); }},
        {0, "numbered", false, [&](const std::string &) { options->numbered = true; return std::string(); }},
        {0, "keep-paths", false, [&](const std::string &) { options->keepPaths = true; return std::string(); }},
        {'v', "verbose", false, [&](const std::string &) { options->verbose = true; return std::string(); }},
        QuietOption(&options->quiet),
        {0, "iconset", true,
         [&](const std::string &value) {
             if (value.empty())
                 return std::string("takes a directory, or the icns files to make FILE.iconset of");
             // As iconutil takes it: an icns file, whose set goes beside it.
             if (value.size() > 5 && value.compare(value.size() - 5, 5, ".icns") == 0) {
                 options->iconsetBeside = true;
                 iconsetFile = value;
             } else {
                 options->iconset = value;
             }
             return std::string();
         }},
        {'h', "help", false, [&](const std::string &) { options->help = true; return std::string(); }},
    };
    std::string wrong = ParseOptions(args, known, &options->files);
    // A bad option is reported even beside --help, but the checks below are not made, so "convert
    // --help" needs no file.
    if (!wrong.empty() || options->help)
        return wrong;
    // The file given as --iconset's value goes first: "--iconset A.icns B.icns" gives A.icns, then
    // B.icns. It must be in place before the files are counted below.
    if (iconsetFile)
        options->files.insert(options->files.begin(), *iconsetFile);
    if (options->files.empty())
        return "convert needs at least one file";
    if (options->quiet && options->verbose)
        return QuietAndVerbose;
    if (options->iconset && options->iconsetBeside)
        return "--iconset takes a directory or icns files, not both";
    if ((options->iconset || options->iconsetBeside) &&
        (options->picture || options->size || options->type || options->largest || options->all))
        return "--iconset chooses its pictures: no -p, --size, --type, --largest, --all";
    // Only the DIR form rules out -o altogether. Sets made beside their files may be sent
    // elsewhere with it, though not to standard output, as the next check says.
    if (options->iconset && options->out)
        return "--iconset DIR names its directory: no -o with it";
    if (options->iconsetBeside && options->out && *options->out == "-")
        return "--iconset writes a folder of files: not to standard output";
    if (options->iconset && options->files.size() > 1)
        return "--iconset DIR takes one file (--iconset FILE... makes a set beside each)";
    // Each has_value() counts as 0 or 1, so "-p 2 --largest" adds up to 2 and is refused.
    if (int(options->picture.has_value()) + int(options->size.has_value()) + int(options->type.has_value()) +
            int(options->largest) > 1)
        return "-p, --size, --type and --largest each choose the picture: give one";
    if (options->all && (options->picture || options->largest))
        return "--all converts every picture (of a --size): no -p or --largest with it";
    // IntoDirectory is already true with --all or --iconset, so this stops several files only
    // where they would share one output file or standard output.
    if (options->files.size() > 1 && options->out && !IntoDirectory(*options))
        return "with several files, -o names a directory: one that exists, or NAME/";
    // Needs its own check because --all makes IntoDirectory true even for "-". An output that was
    // not given compares unequal to any string.
    if (options->out == "-" && options->all)
        return "-o - writes one picture to standard output, not --all";
    return "";
}

std::string ParseInfoOptions(const std::vector<std::string> &args, InfoOptions *options)
{
    const std::vector<Option> known = {
        {0, "json", false, [&](const std::string &) { options->json = true; return std::string(); }},
        {'v', "verbose", false, [&](const std::string &) { options->verbose = true; return std::string(); }},
        {0, "check", false, [&](const std::string &) { options->check = true; return std::string(); }},
        JobsOption(&options->jobs),
        {'h', "help", false, [&](const std::string &) { options->help = true; return std::string(); }},
    };
    // The same order as in convert: option errors first, then help, then the need for a file. "-"
    // is accepted as one.
    std::string wrong = ParseOptions(args, known, &options->files);
    if (!wrong.empty() || options->help)
        return wrong;
    if (options->files.empty())
        return "info needs at least one file";
    return "";
}

std::string ParseCreateOptions(const std::vector<std::string> &args, CreateOptions *options)
{
    const std::vector<Option> known = {
        OutputOption(&options->out),
        {0, "profile", true,
         [&](const std::string &value) {
             // The profile is stored as its index in ProfileNames, so reordering that table
             // changes what the number means. Names must match exactly, case included.
             for (ULONG i = 0; i < sizeof ProfileNames / sizeof ProfileNames[0]; i++)
                 if (value == ProfileNames[i]) {
                     options->profile = i;
                     return std::string();
                 }
             return std::string("takes every, modern or legacy");
         }},
        {0, "dark", true,
         [&](const std::string &value) {
             if (value.empty())
                 return std::string("takes a PNG file or an iconset of the dark icon");
             // Added to a list, not replaced, so --dark may be given several times.
             options->dark.push_back(value);
             return std::string();
         }},
        {0, "resize", false, [&](const std::string &) { options->resize = true; return std::string(); }},
        {0, "from", true,
         [&](const std::string &value) {
             if (value.empty())
                 return std::string("takes the PNG file to make every size from");
             options->from = value;
             return std::string();
         }},
        {0, "upscale", false, [&](const std::string &) { options->upscale = true; return std::string(); }},
        {0, "smallest", false, [&](const std::string &) { options->smallest = true; return std::string(); }},
        {0, "no-toc", false, [&](const std::string &) { options->toc = false; return std::string(); }},
        {'v', "verbose", false, [&](const std::string &) { options->verbose = true; return std::string(); }},
        QuietOption(&options->quiet),
        {'h', "help", false, [&](const std::string &) { options->help = true; return std::string(); }},
    };
    std::string wrong = ParseOptions(args, known, &options->inputs);
    if (!wrong.empty() || options->help)
        return wrong;
    // ParseOptions lets one "-" through for every verb, so create has to refuse it itself.
    if (std::count(options->inputs.begin(), options->inputs.end(), "-"))
        return "create reads files and iconsets, not standard input";
    if (options->quiet && options->verbose)
        return QuietAndVerbose;
    // This and the next check leave exactly one source: --from with no inputs, or at least one
    // input without it. Pictures given with --dark do not count as inputs.
    if (options->from && !options->inputs.empty())
        return "--from makes every size from one picture: give no other input with it";
    if (!options->from && options->inputs.empty())
        return "create needs PNG files, an iconset or icns files (or --from PICTURE.png)";
    // One input may be one PNG file, which is resized without --resize.
    if (options->upscale && !options->resize && !options->from && options->inputs.size() != 1)
        return "--upscale goes with --resize, --from or one PNG file";
    // With --from there are no inputs, so DefaultCreateOutput finds no name and -o is required.
    if (!options->out && !DefaultCreateOutput(*options))
        return "create needs -o OUT.icns unless its one input is an iconset";
    return "";
}

std::optional<std::string> DefaultCreateOutput(const CreateOptions &options)
{
    // Several inputs give no single name to derive the output from.
    if (options.inputs.size() != 1)
        return std::nullopt;
    std::error_code error;
    // A.iconset/. and "." inside it are the folder they name.
    std::filesystem::path input = std::filesystem::path(options.inputs[0]).lexically_normal();
    // A relative "." or ".." has no name of its own to take an extension from, so it is resolved
    // against the current directory: "." inside /tmp/A.iconset leads to /tmp/A.icns.
    if (input.filename() == "." || input.filename() == ".." || input.empty())
        input = std::filesystem::absolute(input, error).lexically_normal();
    while (!input.empty() && !input.has_filename())
        input = input.parent_path();
    // The extension alone is not enough, as a plain file could bear it too. A failed lookup counts
    // as no directory, because the error_code form does not throw.
    if ((input.extension() != ".iconset" && input.extension() != ".appiconset") || !std::filesystem::is_directory(input, error))
        return std::nullopt;
    // Only the last extension changes, so the file lands beside the folder: "art/A.iconset" gives
    // "art/A.icns".
    return input.replace_extension(".icns").string();
}

}  // namespace emblem
