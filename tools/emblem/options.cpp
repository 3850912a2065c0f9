#include "tools/emblem/options.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <functional>

namespace emblem {
namespace {

struct Option {
    char shortName;  // 0: none
    const char *longName;
    bool takesValue;
    // Empty when the value is taken, else what is wrong with it.
    std::function<std::string(const std::string &value)> take;
};

std::string ParseOptions(const std::vector<std::string> &args, const std::vector<Option> &options,
                         std::vector<std::string> *files)
{
    bool optionsEnded = false;
    for (size_t i = 0; i < args.size(); i++) {
        const std::string &arg = args[i];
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
        const std::string name = isLong ? arg.substr(2, equals - 2) : arg.substr(1, 1);
        const Option *match = nullptr;
        for (const Option &option : options)
            if (isLong ? name == option.longName : option.shortName && name[0] == option.shortName)
                match = &option;
        if (!match)
            return "unknown option '" + (isLong ? arg.substr(0, equals) : arg.substr(0, 2)) + "'";
        const std::string shown = isLong ? "--" + name : "-" + name;
        std::string value;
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
            return shown + " takes no value";
        }
        const std::string wrong = match->take(value);
        if (!wrong.empty())
            return shown + " " + wrong;
    }
    if (std::count(files->begin(), files->end(), "-") > 1)
        return "standard input can be read only once";
    return "";
}

bool ParseNumber(const std::string &text, unsigned long long limit, unsigned long long *value)
{
    if (text.empty() || text.size() > 20 || text.find_first_not_of("0123456789") != std::string::npos)
        return false;
    errno = 0;
    *value = std::strtoull(text.c_str(), nullptr, 10);
    return errno == 0 && *value <= limit;
}

// N for N x N, or WxH.
bool ParseSize(const std::string &text, Size *size)
{
    const size_t x = text.find('x');
    unsigned long long width, height;
    if (x == std::string::npos) {
        if (!ParseNumber(text, 65535, &width) || width == 0)
            return false;
        *size = Size{ULONG(width), ULONG(width)};
        return true;
    }
    if (!ParseNumber(text.substr(0, x), 65535, &width) || !ParseNumber(text.substr(x + 1), 65535, &height) ||
        width == 0 || height == 0)
        return false;
    *size = Size{ULONG(width), ULONG(height)};
    return true;
}

Option JobsOption(unsigned *jobs)
{
    return {'j', "jobs", true, [jobs](const std::string &value) {
                unsigned long long number;
                if (!ParseNumber(value, 1u << 20, &number))
                    return std::string("takes a number of jobs, 0 for one per core");
                *jobs = unsigned(number);
                return std::string();
            }};
}

}  // namespace

std::string ParseConvertOptions(const std::vector<std::string> &args, ConvertOptions *options)
{
    const std::vector<Option> known = {
        {'p', "picture", true,
         [&](const std::string &value) {
             unsigned long long number;
             if (!ParseNumber(value, 0xFFFFFFFFull, &number))
                 return std::string("takes a picture number from 0 to 4294967295");
             options->picture = ULONG(number);
             return std::string();
         }},
        {0, "size", true,
         [&](const std::string &value) {
             Size size;
             if (!ParseSize(value, &size))
                 return std::string("takes a size in pixels, N or WIDTHxHEIGHT");
             options->size = size;
             return std::string();
         }},
        {0, "largest", false, [&](const std::string &) { options->largest = true; return std::string(); }},
        {0, "all", false, [&](const std::string &) { options->all = true; return std::string(); }},
        {'o', "output", true,
         [&](const std::string &value) {
             if (value.empty())
                 return std::string("takes an output name");
             options->out = value;
             return std::string();
         }},
        JobsOption(&options->jobs),
        {0, "sync", false, [&](const std::string &) { options->sync = true; return std::string(); }},
        {0, "smallest", false, [&](const std::string &) { options->smallest = true; return std::string(); }},
        {'h', "help", false, [&](const std::string &) { options->help = true; return std::string(); }},
    };
    std::string wrong = ParseOptions(args, known, &options->files);
    if (!wrong.empty() || options->help)
        return wrong;
    if (options->files.empty())
        return "convert needs at least one file";
    if (int(options->picture.has_value()) + int(options->size.has_value()) + int(options->largest) > 1)
        return "-p, --size and --largest each choose the picture: give one of them";
    if (options->all && (options->picture || options->largest))
        return "--all converts every picture (or every one of a --size): no picture number or --largest with it";
    if (!options->all && options->out && options->files.size() > 1)
        return "-o names one picture; with several files use --all with a directory";
    if (options->out == "-" && options->all)
        return "-o - writes one picture to standard output, not --all";
    return "";
}

std::string ParseInfoOptions(const std::vector<std::string> &args, InfoOptions *options)
{
    const std::vector<Option> known = {
        {0, "json", false, [&](const std::string &) { options->json = true; return std::string(); }},
        {'v', "verbose", false, [&](const std::string &) { options->verbose = true; return std::string(); }},
        JobsOption(&options->jobs),
        {'h', "help", false, [&](const std::string &) { options->help = true; return std::string(); }},
    };
    std::string wrong = ParseOptions(args, known, &options->files);
    if (!wrong.empty() || options->help)
        return wrong;
    if (options->files.empty())
        return "info needs at least one file";
    return "";
}

}  // namespace emblem
