// emblem convert: pictures to 8-bit RGBA PNG files, files on several threads.
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <thread>

#include "tools/emblem/commands.h"
#include "tools/emblem/png_file.h"
#include "tools/emblem/session.h"

namespace emblem {
namespace {

struct Options {
    std::optional<ULONG> picture;
    bool all = false;
    std::optional<std::string> out;
    unsigned jobs = 0;
    std::vector<std::string> files;
};

bool ParseNumber(const std::string &text, unsigned long long limit, unsigned long long *value)
{
    if (text.empty() || text.size() > 20 || text.find_first_not_of("0123456789") != std::string::npos)
        return false;
    errno = 0;
    *value = std::strtoull(text.c_str(), nullptr, 10);
    return errno == 0 && *value <= limit;
}

// Empty on success, else what is wrong with the arguments.
std::string Parse(const std::vector<std::string> &args, Options *options)
{
    for (size_t i = 0; i < args.size(); i++) {
        const std::string &arg = args[i];
        auto value = [&](std::string *into) {
            if (i + 1 >= args.size())
                return false;
            *into = args[++i];
            return true;
        };
        std::string text;
        unsigned long long number;
        if (arg == "-p" || arg == "--picture") {
            if (!value(&text) || !ParseNumber(text, 0xFFFFFFFFull, &number))
                return arg + " takes a picture number from 0 to 4294967295";
            options->picture = ULONG(number);
        } else if (arg == "--all") {
            options->all = true;
        } else if (arg == "-o") {
            if (!value(&text) || text.empty())
                return "-o takes an output name";
            options->out = text;
        } else if (arg == "-j") {
            if (!value(&text) || !ParseNumber(text, 1024, &number) || number == 0)
                return "-j takes a number of jobs from 1 to 1024";
            options->jobs = unsigned(number);
        } else if (!arg.empty() && arg[0] == '-') {
            return "unknown option '" + arg + "'";
        } else {
            options->files.push_back(arg);
        }
    }
    if (options->files.empty())
        return "convert needs at least one file";
    if (options->all && options->picture)
        return "--all and a picture number exclude each other";
    if (!options->all && options->out && options->files.size() > 1)
        return "-o names one picture; with several files use --all with a directory";
    return "";
}

std::string Stem(const std::string &path)
{
    return std::filesystem::path(path).stem().string();
}

// What one file gave: its messages, in order, and whether all went well.
struct FileOutcome {
    std::string messages;
    bool ok = true;
};

void Report(FileOutcome *outcome, const std::string &line)
{
    outcome->messages += "emblem: " + line + "\n";
    outcome->ok = false;
}

void ConvertPicture(Session &session, const std::string &file, ULONG index, std::unique_ptr<LoadedPicture> picture,
                    const std::string &target, FileOutcome *outcome)
{
    const std::string where = file + ": picture " + std::to_string(index) + ": ";
    Error error;
    if (!picture)
        picture = session.Load(file, index, nullptr, &error);
    if (!picture) {
        Report(outcome, where + error.message + " (error " + std::to_string(error.code) + ")");
        return;
    }
    const PictureInfo info = picture->Info();
    const std::vector<uint8_t> rgba = picture->ReadRgba();
    if (rgba.empty()) {
        Report(outcome, where + "the picture holds no pixels to read");
        return;
    }
    const std::string failure = WritePng(target, info.width, info.height, rgba);
    if (!failure.empty())
        Report(outcome, where + "cannot write " + target + ": " + failure);
}

FileOutcome ConvertFile(Session &session, const Options &options, const std::string &file)
{
    FileOutcome outcome;
    if (!options.all) {
        const ULONG index = options.picture.value_or(0);
        const std::string target = options.out.value_or(Stem(file) + "-" + std::to_string(index) + ".png");
        ConvertPicture(session, file, index, nullptr, target, &outcome);
        return outcome;
    }
    const std::filesystem::path directory = options.out.value_or(".");
    std::optional<ULONG> count;
    Error error;
    std::unique_ptr<LoadedPicture> first = session.Load(file, 0, &count, &error);
    if (!count) {
        Report(&outcome, file + ": picture 0: " + error.message + " (error " + std::to_string(error.code) + ")");
        return outcome;
    }
    for (ULONG i = 0; i < *count; i++) {
        const std::string target = (directory / (Stem(file) + "-" + std::to_string(i) + ".png")).string();
        if (i == 0 && !first)
            Report(&outcome, file + ": picture 0: " + error.message + " (error " + std::to_string(error.code) + ")");
        else
            ConvertPicture(session, file, i, i == 0 ? std::move(first) : nullptr, target, &outcome);
    }
    return outcome;
}

}  // namespace

int RunConvert(const std::vector<std::string> &args)
{
    Options options;
    const std::string wrong = Parse(args, &options);
    if (!wrong.empty())
        return UsageError(wrong);
    if (options.all) {
        std::error_code error;
        std::filesystem::create_directories(options.out.value_or("."), error);
        if (error) {
            std::fprintf(stderr, "emblem: cannot make directory %s: %s\n", options.out->c_str(), error.message().c_str());
            return 1;
        }
    }

    Session session;
    if (!session.ok()) {
        std::fprintf(stderr, "emblem: %s\n", session.StartError().c_str());
        return 1;
    }
    std::vector<FileOutcome> outcomes(options.files.size());
    std::atomic<size_t> next{0};
    auto worker = [&] {
        // Each thread is a task of its own, with its own IoErr.
        for (size_t i = next++; i < options.files.size(); i = next++)
            outcomes[i] = ConvertFile(session, options, options.files[i]);
    };
    const unsigned cores = std::max(1u, std::thread::hardware_concurrency());
    const size_t jobs = std::min<size_t>(options.jobs ? options.jobs : cores, options.files.size());
    std::vector<std::thread> threads;
    for (size_t j = 1; j < jobs; j++)
        threads.emplace_back(worker);
    worker();
    for (std::thread &thread : threads)
        thread.join();

    int status = 0;
    for (const FileOutcome &outcome : outcomes) {
        std::fputs(outcome.messages.c_str(), stderr);
        if (!outcome.ok)
            status = 1;
    }
    return status;
}

}  // namespace emblem
