// emblem convert: pictures to 8-bit RGBA PNG files, on several threads.
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <map>
#include <mutex>
#include <set>
#include <span>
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

// Where a run's made-up names go: the iconset's directory, OUT as a
// directory, or the current one; with --keep-paths, each input's own
// folder under it.
std::filesystem::path FolderFor(const ConvertOptions &options, const std::string &file)
{
    std::filesystem::path folder = options.iconset ? *options.iconset : options.out && IntoDirectory(options) ? *options.out : ".";
    if (options.keepPaths && file != "-") {
        std::filesystem::path parent = std::filesystem::path(file).parent_path();
        if (parent.is_absolute())
            parent = parent.relative_path();
        folder /= parent;
    }
    return folder;
}

// What the run's made-up names of a file begin with.
std::string NamePrefix(const ConvertOptions &options, const std::string &file)
{
    return options.iconset ? "icon_" : Stem(file) + "-";
}

// Two inputs that would write the same names: what is wrong, before
// anything is written.
std::string Collision(const ConvertOptions &options)
{
    if (!IntoDirectory(options) && options.out)
        return "";
    std::map<std::string, std::string> byName;
    for (const std::string &file : options.files) {
        const std::string folder = FolderFor(options, file).lexically_normal().string();
        auto [at, added] = byName.emplace(folder + "/" + Stem(file), file);
        if (added)
            continue;
        return at->second + " and " + file + " would both write " + Stem(file) + "-*.png into " + folder +
               "; convert them apart, or keep their folders apart with --keep-paths";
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
// is looked at: OUT, or every made-up name of an input already in its
// output folder.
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
    if (options.out && !IntoDirectory(options))
        return check(*options.out, true);
    for (const std::string &file : options.files) {
        const std::string prefix = NamePrefix(options, file);
        std::error_code error;
        for (const auto &entry : std::filesystem::directory_iterator(FolderFor(options, file), error)) {
            const std::string name = entry.path().filename().string();
            if (name.size() <= prefix.size() + 4 || name.compare(0, prefix.size(), prefix) != 0 ||
                name.compare(name.size() - 4, 4, ".png") != 0)
                continue;
            if (const std::string wrong = check(entry.path().string(), false); !wrong.empty())
                return wrong;
        }
    }
    return "";
}

std::string SizeText(Size size)
{
    return std::to_string(size.width) + " x " + std::to_string(size.height) + (size.scale == 2 ? " @2x" : "");
}

// One picture to write, and where.
struct Output {
    ULONG picture;
    std::string target;
};

// One file's run: what it is to write, and what went wrong, by output so
// that the messages come out in order whatever thread wrote.
struct FileRun {
    std::string file;
    std::vector<Output> outputs;
    std::string failure;               // of the file itself
    std::vector<std::string> results;  // per output, empty when written
    std::vector<std::string> notes;    // with -v: what was written, and slots left out
    bool firstDone = false;            // written from the object that counted
    Directory directory;               // the file's elements, for every load after the first
};

class Converter {
public:
    Converter(Session &session, const ConvertOptions &options) : session_(session), options_(options) {}

    // The file's outputs; the first is written at once when it is of the
    // picture already loaded to count them.
    void Plan(FileRun *run)
    {
        const std::string &file = run->file;
        std::optional<ULONG> count;
        Error error;
        const ULONG wanted = options_.picture.value_or(0);
        // Decoded here only when it is sure to be written: with -p or --all.
        const bool written = options_.picture || (options_.all && !options_.size);
        std::unique_ptr<LoadedPicture> picture = session_.Load(file, wanted, &count, &error, nullptr, &run->directory,
                                                               written ? Session::Depth::Pixels : Session::Depth::Header);
        std::vector<PictureKind> kinds;
        std::vector<ULONG> unloaded;  // pictures before a damage that did not load, for --all and -p
        if (!count) {
            run->failure = Failure(file, std::nullopt, error);
            if (error.code == 0)
                return;
            // A damaged file: every picture that loads before the damage.
            for (const Salvaged &salvaged : session_.Salvage(file, error)) {
                if (salvaged.error)
                    unloaded.push_back(salvaged.picture);
                else
                    kinds.push_back(KindOfLoaded(salvaged.picture, salvaged.info));
            }
        } else if (*count == 0) {
            run->failure = Failure(file, std::nullopt, {LONG(DTERROR_NOT_AVAILABLE), "the file holds no pictures"});
            return;
        } else {
            kinds = KindsOf(run->directory);
            if (!run->directory) {
                // Chosen by kind, which only a whole walk of the file tells.
                run->failure = Failure(file, std::nullopt, error.message.empty() ? Error{0, "its elements could not all be read"} : error);
                return;
            }
        }
        std::vector<ULONG> chosen;
        std::vector<std::string> slotNames;
        if (options_.iconset) {
            std::vector<std::string> missing;
            for (const Slot &slot : IconsetSlots(kinds, &missing)) {
                chosen.push_back(slot.picture);
                slotNames.push_back(slot.name);
            }
            for (const std::string &name : missing)
                run->notes.push_back(file + ": no picture for " + name);
        } else if (options_.size) {
            chosen = PicturesOfSize(kinds, *options_.size, !options_.all);
            if (chosen.empty() && count)
                run->failure = Failure(file, std::nullopt, {LONG(DTERROR_NOT_AVAILABLE), "no picture of " + SizeText(*options_.size)});
        } else if (options_.all) {
            for (const PictureKind &kind : kinds)
                chosen.push_back(kind.picture);
            chosen.insert(chosen.end(), unloaded.begin(), unloaded.end());
            std::sort(chosen.begin(), chosen.end());
        } else if (options_.picture) {
            const bool known = !count ? std::count(unloaded.begin(), unloaded.end(), wanted) ||
                                            std::any_of(kinds.begin(), kinds.end(), [&](const PictureKind &k) { return k.picture == wanted; })
                                      : wanted < *count;
            if (known)
                chosen.push_back(wanted);
            else if (count) {
                const std::string range = *count == 1 ? "picture 0 only" : "pictures 0\u2013" + std::to_string(*count - 1);
                run->failure = Failure(file, wanted, {LONG(DTERROR_NOT_AVAILABLE), error.message + ": the file holds " + range});
            }
        } else {
            chosen = LargestPicture(kinds);  // --largest, and the default
        }

        const std::vector<std::string> names = PictureNames(Stem(file), kinds);
        for (size_t i = 0; i < chosen.size(); i++)
            run->outputs.push_back({chosen[i], Target(run, kinds, names, chosen[i], options_.iconset ? slotNames[i] : "")});
        run->results.assign(run->outputs.size(), "");
        if (written && count && picture && !run->outputs.empty() && run->outputs.front().picture == wanted) {
            run->results.front() = Write(run, 0, std::move(picture), error);
            run->firstDone = true;
        }
    }

    // An output of the plan that planning did not write.
    void Convert(FileRun *run, size_t k)
    {
        Error error;
        std::unique_ptr<LoadedPicture> picture =
            session_.Load(run->file, run->outputs[k].picture, nullptr, &error, run->directory);
        run->results[k] = Write(run, k, std::move(picture), error);
    }

    // What stopped an output directory from being made: reported once for
    // the run, not once for every picture it kept from being written.
    const std::map<std::string, std::string> &DirectoryFailures() const { return directoryFailures_; }

private:
    // OUT, or the made-up name in the file's folder: the slot's, STEM-N.png
    // with --numbered, else the name that says what the picture is.
    std::string Target(const FileRun *run, const std::vector<PictureKind> &kinds, const std::vector<std::string> &names,
                       ULONG picture, const std::string &slot)
    {
        if (options_.out && !IntoDirectory(options_))
            return *options_.out;
        std::string name = slot;
        const auto kind = std::find_if(kinds.begin(), kinds.end(), [&](const PictureKind &k) { return k.picture == picture; });
        if (name.empty() && (options_.numbered || kind == kinds.end())) {
            const std::string family = kind == kinds.end() || kind->family == "plain" ? "" : "-" + kind->family;
            name = Stem(run->file) + "-" + std::to_string(picture) + family + ".png";
        } else if (name.empty()) {
            name = names[size_t(kind - kinds.begin())];
        }
        return (FolderFor(options_, run->file) / name).string();
    }

    // A folder of made-up names is made when its first picture is about to
    // be written; false when it cannot be made.
    bool MakeFolderOf(const std::string &target)
    {
        if (!IntoDirectory(options_))
            return true;
        const std::string folder = std::filesystem::path(target).parent_path().string();
        if (folder.empty())
            return true;
        std::lock_guard<std::mutex> guard(directoryLock_);
        if (!foldersTried_.insert(folder).second)
            return !directoryFailures_.count(folder);
        std::error_code error;
        std::filesystem::create_directories(folder, error);
        if (error)
            directoryFailures_[folder] = "cannot make directory " + folder + ": " + error.message();
        return !error;
    }

    // The PNG file of a loaded picture: its payload's own bytes where they
    // are the file to write, else the picture encoded; empty, with why,
    // when it cannot be had. The picture is disposed of once read, so that
    // its pixels and the file are not both held longer than it takes.
    std::span<const uint8_t> PngOf(FileRun *run, std::unique_ptr<LoadedPicture> picture, std::vector<uint8_t> *payload,
                                   PngFile *encoded, std::string *failure)
    {
        const PictureInfo info = picture->Info();
        if (info.format == "PNG" && !options_.recompress && !options_.smallest) {
            *payload = session_.Payload(run->file, picture->Element());
            if (IsRgba8Png(*payload, info.width, info.height))
                return *payload;
            payload->clear();
        }
        PngRows rows(info.width, info.height);
        if (!picture->ReadInto(rows)) {
            *failure = "the picture holds no pixels to read";
            return {};
        }
        picture.reset();
        *encoded = EncodePng(rows, options_.smallest, failure);
        return {encoded->bytes.get(), encoded->size};
    }

    // Empty when written (or kept from it by its folder), else the message.
    std::string Write(FileRun *run, size_t k, std::unique_ptr<LoadedPicture> picture, const Error &error)
    {
        const std::string &file = run->file;
        const ULONG index = run->outputs[k].picture;
        const std::string &target = run->outputs[k].target;
        if (!picture)
            return Failure(file, index, error);
        std::vector<uint8_t> payload;
        PngFile encoded;
        std::string failure;
        const std::span<const uint8_t> png = PngOf(run, std::move(picture), &payload, &encoded, &failure);
        if (!failure.empty())
            return Failure(file, index, {0, failure});
        if (!MakeFolderOf(target))
            return "";
        // Only -o names one file; the made-up names are the command's own,
        // never followed through a link.
        const OutputName name = options_.out && !IntoDirectory(options_) ? OutputName::Given : OutputName::Made;
        failure = WriteOutput(target, name, png, options_.sync);
        if (!failure.empty())
            return Failure(file, index, {0, "cannot write " + target + ": " + failure});
        if (options_.verbose) {
            std::lock_guard<std::mutex> guard(directoryLock_);
            run->notes.push_back(file + ": picture " + std::to_string(index) + ": wrote " + (target == "-" ? "standard output" : target));
        }
        return "";
    }

    Session &session_;
    const ConvertOptions &options_;
    std::mutex directoryLock_;
    std::set<std::string> foldersTried_;
    std::map<std::string, std::string> directoryFailures_;
};

}  // namespace

int RunConvert(const std::vector<std::string> &args)
{
    ConvertOptions options;
    const std::string wrong = ParseConvertOptions(args, &options);
    if (!wrong.empty())
        return UsageError(wrong, "convert");
    if (options.help)
        return PrintHelp("convert");
    const std::string collision = Collision(options);
    if (!collision.empty())
        return UsageError(collision, "convert");
    const std::string overwrite = OverwritesAnInput(options);
    if (!overwrite.empty())
        return UsageError(overwrite, "convert");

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

    // Then every other output, over every thread.
    std::vector<std::pair<FileRun *, size_t>> pictures;
    for (size_t i : order)
        for (size_t k = runs[i].firstDone ? 1 : 0; k < runs[i].outputs.size(); k++)
            pictures.emplace_back(&runs[i], k);
    const size_t pictureThreads = ThreadsFor(options.jobs, pictures.size());
    session.ShareCodecWith(pictureThreads);
    InParallel(pictures.size(), pictureThreads, [&](size_t i) { converter.Convert(pictures[i].first, pictures[i].second); });

    int status = 0;
    for (const auto &[folder, failure] : converter.DirectoryFailures()) {
        std::fprintf(stderr, "emblem: %s\n", failure.c_str());
        status = 1;
    }
    for (const FileRun &run : runs) {
        for (const std::string &note : run.notes)
            std::fprintf(stderr, "emblem: %s\n", note.c_str());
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
