// emblem convert: pictures to 8-bit RGBA PNG files, on several threads.
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <map>
#include <mutex>
#include <set>
#include <sys/stat.h>

#include "tools/emblem/commands.h"
#include "tools/emblem/options.h"
#include "tools/emblem/output.h"
#include "tools/emblem/parallel.h"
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

// Two inputs that would write the same names: what is wrong, before
// anything is written.
std::string Collision(const ConvertOptions &options)
{
    if (options.out && !options.all)
        return "";
    std::map<std::string, std::string> byStem;
    for (const std::string &file : options.files) {
        auto [at, added] = byStem.emplace(Stem(file), file);
        if (added)
            continue;
        return at->second + " and " + file + " would both write " + Stem(file) + "-N.png; convert them apart";
    }
    return "";
}

// The file a name reaches: followed through links where the kernel will
// follow them (a name given with -o), not where the command replaces the
// name itself (the names it makes up).
std::optional<std::pair<dev_t, ino_t>> FileAt(const std::string &path, bool follow)
{
    struct stat info;
    const int named = path == "-" ? 1 : -1;
    if ((named >= 0 ? ::fstat(named, &info) : follow ? ::stat(path.c_str(), &info) : ::lstat(path.c_str(), &info)) != 0)
        return std::nullopt;
    if (!follow && !S_ISREG(info.st_mode))
        return std::nullopt;
    return std::pair{info.st_dev, info.st_ino};
}

// An output that would replace, truncate or write into one of the inputs:
// what is wrong, before anything is written. Every name the run can write
// is looked at: OUT, or every STEM-N.png in the output directory.
std::string OverwritesAnInput(const ConvertOptions &options)
{
    std::map<std::pair<dev_t, ino_t>, std::string> inputs;
    for (const std::string &file : options.files)
        if (auto at = FileAt(file, true); at && file != "-")
            inputs.emplace(*at, file);
    auto check = [&](const std::string &output, bool follow) -> std::string {
        const auto at = FileAt(output, follow);
        const auto input = at ? inputs.find(*at) : inputs.end();
        if (input == inputs.end())
            return "";
        return (output == "-" ? std::string("standard output") : output) + " is the input " + input->second +
               "; nothing was written";
    };
    if (options.out && !options.all)
        return check(*options.out, true);
    std::set<std::string> stems;
    for (const std::string &file : options.files)
        stems.insert(Stem(file));
    std::error_code error;
    for (const auto &entry : std::filesystem::directory_iterator(options.out.value_or("."), error)) {
        std::string name = entry.path().filename().string();
        for (const char *family : {"-selected.png", "-template.png", "-dark.png"}) {
            const std::string suffix = family;
            if (name.size() > suffix.size() && name.compare(name.size() - suffix.size(), suffix.size(), suffix) == 0)
                name = name.substr(0, name.size() - suffix.size()) + ".png";
        }
        const size_t dash = name.rfind('-');
        if (dash == std::string::npos || name.size() < dash + 6 || name.compare(name.size() - 4, 4, ".png") != 0 ||
            !stems.count(name.substr(0, dash)) ||
            name.find_first_not_of("0123456789", dash + 1) != name.size() - 4)
            continue;
        if (const std::string wrong = check(entry.path().string(), false); !wrong.empty())
            return wrong;
    }
    return "";
}

std::string SizeText(Size size)
{
    return std::to_string(size.width) + " x " + std::to_string(size.height);
}

// One file's run: the pictures it is to write, and what went wrong, by
// picture so that the messages come out in order whatever thread wrote.
struct FileRun {
    std::string file;
    std::vector<ULONG> pictures;
    std::string failure;               // of the file itself
    std::vector<std::string> results;  // per picture, empty when written
    bool firstDone = false;            // written from the object that counted
    Directory directory;               // the file's elements, for every load after the first
};

class Converter {
public:
    Converter(Session &session, const ConvertOptions &options) : session_(session), options_(options) {}

    // The file's pictures to write; picture 0 (or the one asked for) is
    // written at once, from the object already loaded to count them.
    void Plan(FileRun *run)
    {
        const std::string &file = run->file;
        std::optional<ULONG> count;
        Error error;
        const ULONG wanted = options_.picture.value_or(0);
        std::unique_ptr<LoadedPicture> picture = session_.Load(file, wanted, &count, &error, nullptr, &run->directory);
        if (!count) {
            run->failure = Failure(file, std::nullopt, error);
            if (error.code != 0)
                PlanBeforeTheDamage(run, error);
            return;
        }
        if (*count == 0) {
            run->failure = Failure(file, std::nullopt, {LONG(DTERROR_NOT_AVAILABLE), "the file holds no pictures"});
            return;
        }
        if ((options_.size || options_.largest) && !run->directory) {
            // Chosen by kind, which only a whole walk of the file tells.
            run->failure = Failure(file, std::nullopt, error.message.empty() ? Error{0, "its elements could not all be read"} : error);
        } else if (options_.size) {
            run->pictures = PicturesOfSize(run->directory, *options_.size, !options_.all);
            if (run->pictures.empty())
                run->failure = Failure(file, std::nullopt, {LONG(DTERROR_NOT_AVAILABLE), "no picture of " + SizeText(*options_.size)});
        } else if (options_.largest) {
            run->pictures = LargestPicture(run->directory);
        } else if (options_.all) {
            for (ULONG i = 0; i < *count; i++)
                run->pictures.push_back(i);
        } else if (wanted >= *count) {
            const std::string range = *count == 1 ? "picture 0 only" : "pictures 0\u2013" + std::to_string(*count - 1);
            run->failure = Failure(file, wanted, {LONG(DTERROR_NOT_AVAILABLE), error.message + ": the file holds " + range});
        } else {
            run->pictures.push_back(wanted);
        }
        run->results.assign(run->pictures.size(), "");
        if (!run->pictures.empty() && run->pictures.front() == wanted) {
            run->results.front() = Write(file, wanted, picture.get(), error);
            run->firstDone = true;
        }
    }

    // A damaged file, whose count could not be had: every picture that loads
    // before the damage is written as asked (-p N, --all, --size, --largest),
    // and the damage is the file's failure.
    void PlanBeforeTheDamage(FileRun *run, const Error &damage)
    {
        const std::vector<Salvaged> loaded = session_.Salvage(run->file, damage);
        const ULONG wanted = options_.picture.value_or(0);
        unsigned long long bestPixels = 0;
        ULONG bestDepth = 0;
        for (const Salvaged &picture : loaded) {
            if (picture.error) {
                if (options_.all || (!options_.size && !options_.largest && picture.picture == wanted))
                    run->pictures.push_back(picture.picture);  // its own failure is reported as it is written
                continue;
            }
            const PictureInfo &info = picture.info;
            const unsigned long long pixels = 1ull * info.width * info.height;
            if (options_.size && (info.width != options_.size->width || info.height != options_.size->height))
                continue;
            if (options_.largest || (options_.size && !options_.all)) {
                if (run->pictures.empty() || pixels > bestPixels || (pixels == bestPixels && info.depth > bestDepth)) {
                    run->pictures = {picture.picture};
                    bestPixels = pixels;
                    bestDepth = info.depth;
                }
            } else if (options_.all || options_.size || picture.picture == wanted) {
                run->pictures.push_back(picture.picture);
            }
        }
        run->results.assign(run->pictures.size(), "");
    }

    // A picture of the plan that planning did not write.
    void Convert(FileRun *run, size_t k)
    {
        Error error;
        const ULONG index = run->pictures[k];
        std::unique_ptr<LoadedPicture> picture = session_.Load(run->file, index, nullptr, &error, run->directory);
        run->results[k] = Write(run->file, index, picture.get(), error);
    }

    // What stopped the output directory from being made: reported once for
    // the run, not once for every picture it kept from being written.
    const std::string &DirectoryFailure() const { return directoryFailure_; }

private:
    // STEM-N.png, or STEM-N-FAMILY.png for a nested family's picture.
    std::string Target(const std::string &file, ULONG index, const std::string &family)
    {
        const std::string name = Stem(file) + "-" + std::to_string(index) + (family == "plain" ? "" : "-" + family) + ".png";
        if (!options_.all)
            return options_.out.value_or(name);
        return (std::filesystem::path(options_.out.value_or(".")) / name).string();
    }

    // --all makes its directory when the first picture is about to be
    // written; false when it cannot be made.
    bool MakeDirectory()
    {
        if (!options_.all || !options_.out)
            return true;
        std::lock_guard<std::mutex> guard(directoryLock_);
        if (!directoryTried_) {
            directoryTried_ = true;
            std::error_code error;
            std::filesystem::create_directories(*options_.out, error);
            if (error)
                directoryFailure_ = "cannot make directory " + *options_.out + ": " + error.message();
        }
        return directoryFailure_.empty();
    }

    // Empty when written (or kept from it by the output directory), else
    // the message.
    std::string Write(const std::string &file, ULONG index, LoadedPicture *picture, const Error &error)
    {
        if (!picture)
            return Failure(file, index, error);
        const PictureInfo info = picture->Info();
        const std::vector<uint8_t> rgba = picture->ReadRgba();
        if (rgba.empty())
            return Failure(file, index, {0, "the picture holds no pixels to read"});
        const std::string target = Target(file, index, info.family);
        std::string failure;
        const std::vector<uint8_t> png = EncodePng(info.width, info.height, rgba, options_.smallest, &failure);
        if (failure.empty()) {
            if (!MakeDirectory())
                return "";
            // Only -o names one file; the names of --all and the default
            // names are the command's own, never followed through a link.
            const OutputName name = options_.out && !options_.all ? OutputName::Given : OutputName::Made;
            failure = WriteOutput(target, name, png, options_.sync);
        }
        return failure.empty() ? "" : Failure(file, index, {0, "cannot write " + target + ": " + failure});
    }

    Session &session_;
    const ConvertOptions &options_;
    std::mutex directoryLock_;
    bool directoryTried_ = false;
    std::string directoryFailure_;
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
    const std::string overwrite = OverwritesAnInput(options);
    if (!overwrite.empty())
        return UsageError(overwrite);

    Session session;
    if (!session.ok()) {
        std::fprintf(stderr, "emblem: %s\n", session.StartError().c_str());
        return 1;
    }
    std::vector<FileRun> runs(options.files.size());
    for (size_t i = 0; i < runs.size(); i++)
        runs[i].file = options.files[i];
    // Largest files first, so that the last thread to finish is not the one
    // that took the largest file last.
    std::vector<size_t> order(runs.size());
    for (size_t i = 0; i < order.size(); i++)
        order[i] = i;
    std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) {
        std::error_code ignored;
        const auto size = [&](size_t i) { return runs[i].file == "-" ? 0 : std::filesystem::file_size(runs[i].file, ignored); };
        return size(a) > size(b);
    });

    Converter converter(session, options);
    const size_t threads = ThreadsFor(options.jobs, runs.size());
    session.ShareCodecWith(threads);
    InParallel(order.size(), threads, [&](size_t i) { converter.Plan(&runs[order[i]]); });

    // Then every other picture, over every thread.
    std::vector<std::pair<FileRun *, size_t>> pictures;
    for (size_t i : order)
        for (size_t k = runs[i].firstDone ? 1 : 0; k < runs[i].pictures.size(); k++)
            pictures.emplace_back(&runs[i], k);
    const size_t pictureThreads = ThreadsFor(options.jobs, pictures.size());
    session.ShareCodecWith(pictureThreads);
    InParallel(pictures.size(), pictureThreads, [&](size_t i) { converter.Convert(pictures[i].first, pictures[i].second); });

    int status = 0;
    if (!converter.DirectoryFailure().empty()) {
        std::fprintf(stderr, "emblem: %s\n", converter.DirectoryFailure().c_str());
        status = 1;
    }
    for (const FileRun &run : runs) {
        std::string messages = run.failure.empty() ? "" : "emblem: " + run.failure + "\n";
        for (const std::string &result : run.results)
            if (!result.empty())
                messages += "emblem: " + result + "\n";
        std::fputs(messages.c_str(), stderr);
        if (!messages.empty())
            status = 1;
    }
    if (!CloseStandardOutput())
        status = 1;
    return status;
}

}  // namespace emblem
