// emblem convert: pictures to 8-bit RGBA PNG files, files on several threads.
#include <algorithm>
#include <atomic>
#include <cstdio>
#include <filesystem>
#include <map>
#include <mutex>
#include <thread>

#include "tools/emblem/commands.h"
#include "tools/emblem/options.h"
#include "tools/emblem/output.h"
#include "tools/emblem/picture_choice.h"
#include "tools/emblem/session.h"

namespace emblem {
namespace {

// Output names come from the input's name without its extension;
// standard input is "stdin".
std::string Stem(const std::string &path)
{
    return path == "-" ? "stdin" : std::filesystem::path(path).stem().string();
}

// Two inputs that would write the same names, or standard input twice:
// what is wrong, before anything is written.
std::string Collision(const ConvertOptions &options)
{
    if (options.out && !options.all)
        return "";
    std::map<std::string, std::string> byStem;
    for (const std::string &file : options.files) {
        auto [at, added] = byStem.emplace(Stem(file), file);
        if (added)
            continue;
        if (file == "-" && at->second == "-")
            return "standard input can be read only once";
        return at->second + " and " + file + " would both write " + Stem(file) + "-N.png; convert them apart";
    }
    return "";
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

class Converter {
public:
    Converter(Session &session, const ConvertOptions &options) : session_(session), options_(options) {}

    FileOutcome Convert(const std::string &file)
    {
        FileOutcome outcome;
        std::optional<ULONG> count;
        Error error;
        const ULONG wanted = options_.picture.value_or(0);
        std::unique_ptr<LoadedPicture> picture = session_.Load(file, wanted, &count, &error);
        if (!count) {
            Report(&outcome, Failure(file, std::nullopt, error));
            return outcome;
        }
        if (*count == 0) {
            Report(&outcome, Failure(file, std::nullopt, {LONG(DTERROR_NOT_AVAILABLE), "the file holds no pictures"}));
            return outcome;
        }

        std::vector<ULONG> pictures;
        if (options_.size) {
            pictures = PicturesOfSize(session_, file, *count, *options_.size, !options_.all);
            if (pictures.empty())
                Report(&outcome, Failure(file, std::nullopt, {LONG(DTERROR_NOT_AVAILABLE), "no picture of " + SizeText(*options_.size)}));
        } else if (options_.largest) {
            pictures = LargestPicture(session_, file, *count);
            if (pictures.empty())
                Report(&outcome, Failure(file, std::nullopt, {LONG(DTERROR_NOT_AVAILABLE), "no picture could be loaded"}));
        } else if (options_.all) {
            for (ULONG i = 0; i < *count; i++)
                pictures.push_back(i);
        } else if (wanted >= *count) {
            const std::string range = *count == 1 ? "picture 0 only" : "pictures 0\u2013" + std::to_string(*count - 1);
            Report(&outcome, Failure(file, wanted, {LONG(DTERROR_NOT_AVAILABLE), error.message + ": the file holds " + range}));
        } else {
            pictures.push_back(wanted);
        }

        for (ULONG index : pictures) {
            if (index != wanted || !picture)
                picture = session_.Load(file, index, nullptr, &error);
            Write(file, index, picture.get(), error, &outcome);
            picture.reset();
        }
        return outcome;
    }

private:
    static std::string SizeText(Size size) { return std::to_string(size.width) + " x " + std::to_string(size.height); }

    std::string Target(const std::string &file, ULONG index)
    {
        const std::string name = Stem(file) + "-" + std::to_string(index) + ".png";
        if (!options_.all)
            return options_.out.value_or(name);
        return (std::filesystem::path(options_.out.value_or(".")) / name).string();
    }

    // --all makes its directory when the first picture is about to be written.
    bool MakeDirectory(FileOutcome *outcome)
    {
        if (!options_.all || !options_.out)
            return true;
        std::lock_guard<std::mutex> guard(directoryLock_);
        std::error_code error;
        std::filesystem::create_directories(*options_.out, error);
        if (error) {
            Report(outcome, "cannot make directory " + *options_.out + ": " + error.message());
            return false;
        }
        return true;
    }

    void Write(const std::string &file, ULONG index, LoadedPicture *picture, const Error &error, FileOutcome *outcome)
    {
        if (!picture) {
            Report(outcome, Failure(file, index, error));
            return;
        }
        const PictureInfo info = picture->Info();
        const std::vector<uint8_t> rgba = picture->ReadRgba();
        if (rgba.empty()) {
            Report(outcome, Failure(file, index, {0, "the picture holds no pixels to read"}));
            return;
        }
        const std::string target = Target(file, index);
        std::string failure;
        const std::vector<uint8_t> png = EncodePng(info.width, info.height, rgba, &failure);
        if (failure.empty()) {
            if (!MakeDirectory(outcome))
                return;
            failure = WriteOutput(target, png);
        }
        if (!failure.empty())
            Report(outcome, Failure(file, index, {0, "cannot write " + target + ": " + failure}));
    }

    Session &session_;
    const ConvertOptions &options_;
    std::mutex directoryLock_;
};

}  // namespace

int RunConvert(const std::vector<std::string> &args)
{
    ConvertOptions options;
    const std::string wrong = ParseConvertOptions(args, &options);
    if (!wrong.empty())
        return UsageError(wrong);
    if (options.help)
        return PrintHelp("convert");
    const std::string collision = Collision(options);
    if (!collision.empty())
        return UsageError(collision);

    Session session;
    if (!session.ok()) {
        std::fprintf(stderr, "emblem: %s\n", session.StartError().c_str());
        return 1;
    }
    Converter converter(session, options);
    std::vector<FileOutcome> outcomes(options.files.size());
    std::atomic<size_t> next{0};
    auto worker = [&] {
        // Each thread is a task of its own, with its own IoErr.
        for (size_t i = next++; i < options.files.size(); i = next++)
            outcomes[i] = converter.Convert(options.files[i]);
    };
    // Never more threads than files or cores: beyond them they only cost.
    const size_t cores = std::max(1u, std::thread::hardware_concurrency());
    const size_t asked = options.jobs ? options.jobs : cores;
    const size_t jobs = std::min({asked, cores, options.files.size()});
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
    if (!CloseStandardOutput())
        status = 1;
    return status;
}

}  // namespace emblem
