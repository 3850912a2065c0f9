// emblem convert: pictures to 8-bit RGBA PNG files, on several threads.
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <map>
#include <mutex>
#include <span>
#include <unordered_map>
#include <unistd.h>

#include "tools/emblem/commands.h"
#include "tools/emblem/convert_choice.h"
#include "tools/emblem/convert_folders.h"
#include "tools/emblem/convert_targets.h"
#include "tools/emblem/options.h"
#include "tools/emblem/output.h"
#include "tools/emblem/parallel.h"
#include "tools/emblem/progress.h"
#include "tools/emblem/picture_choice.h"
#include "tools/emblem/png_check.h"
#include "tools/emblem/session.h"

namespace emblem {
namespace {

// Each line of a message as the command says it, "emblem: " first.
std::string Said(const std::string &message)
{
    std::string said;
    for (size_t at = 0; at < message.size();) {
        const size_t end = std::min(message.find('\n', at), message.size());
        said += "emblem: " + message.substr(at, end - at) + "\n";
        at = end + 1;
    }
    return said;
}

// One picture to write, and where; with the default choice, the pictures
// that take its place, best first, should it not load.
struct Output {
    ULONG picture;
    std::string target;
    std::vector<ULONG> fallbacks;
};

// One file's run: what it is to write, and what went wrong, by output so
// that the messages come out in order whatever thread wrote.
struct FileRun {
    std::string file;
    std::vector<Output> outputs;
    std::string failure;               // of the file itself
    std::vector<std::string> results;  // per output, empty when written; one line a message
    std::vector<std::string> notes;    // with -v: what the choice said, and slots left out
    std::vector<std::string> wrote;    // per output, with -v: what it wrote
    bool firstDone = false;            // written from the object that counted
    Directory directory;               // the file's elements, for every load after the first
    std::vector<PictureKind> kinds;    // by picture number, of their own sizes
    std::unordered_map<ULONG, std::string> names;  // the made-up names of the pictures chosen, by number
};

class Converter {
public:
    Converter(Session &session, const ConvertOptions &options)
        : session_(session), options_(options), passThrough_(!options.recompress && !options.smallest), folders_(options)
    {
    }
    Converter(const Converter &) = delete;
    Converter &operator=(const Converter &) = delete;

    // The file's outputs; the first is written at once when it is of the
    // picture already loaded to count them.
    void Plan(FileRun *run)
    {
        const std::string &file = run->file;
        std::optional<ULONG> count;
        Error error;
        const ULONG wanted = options_.picture.value_or(0);
        // Decoded here only when it is sure to be written (with -p or --all)
        // and its payload is not first to be checked for writing as it is.
        const bool written = (options_.picture || (options_.all && !options_.size && !options_.type)) && !passThrough_;
        std::unique_ptr<LoadedPicture> picture = session_.Load(file, wanted, &count, &error, nullptr, &run->directory,
                                                               written ? Session::Depth::Pixels : Session::Depth::Header);
        std::vector<PictureKind> &kinds = run->kinds;
        bool dropped = false;
        MirroredFolder(options_, file, &dropped);
        if (dropped && options_.verbose && IntoDirectory(options_))
            run->notes.push_back(ShownName(file) + ": its root and \"..\" dropped from the folder kept beneath " + ShownName(BaseFolder(options_).string()));
        std::vector<ULONG> unloaded;  // pictures before a damage that did not load, for --all and -p
        if (!count) {
            run->failure = Failure(file, std::nullopt, error) + CreateHint(file);
            // A damaged file: every picture before the damage, under the
            // numbers it keeps once the damage is cut away.
            kinds = KindsOf(run->directory);
            for (const Salvaged &salvaged : session_.Salvage(file, run->directory, Session::Depth::Header)) {
                if (salvaged.error)
                    unloaded.push_back(salvaged.picture);
                else
                    kinds[salvaged.picture] = WithOwnSize(kinds[salvaged.picture], salvaged.info);
            }
            if (!Damaged(run->directory))
                return;
            picture.reset();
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
            // Only -p into a file of its own name needs neither a size nor a made-up name.
            if (!options_.picture || IntoDirectory(options_))
                TakeOwnSizes(run, picture.get(), wanted);
        }
        // Chosen from what loads: a damaged file's pictures that failed are
        // reported when asked for, and not offered otherwise.
        std::vector<PictureKind> loadable;
        for (const PictureKind &kind : kinds)
            if (std::find(unloaded.begin(), unloaded.end(), kind.picture) == unloaded.end())
                loadable.push_back(kind);
        Choice choice = ChoosePictures(options_, file, kinds, loadable, count);
        if (!choice.failure.empty())
            run->failure = choice.failure;
        run->notes.insert(run->notes.end(), choice.notes.begin(), choice.notes.end());
        const std::vector<ULONG> &chosen = choice.pictures;
        const std::vector<std::string> &slotNames = choice.slotNames;
        const std::vector<ULONG> &fallbacks = choice.fallbacks;
        // A type or family goes into a name only where two pictures written
        // from the file would share it, so that a name does not depend on
        // what else the file holds.
        std::vector<PictureKind> toWrite;
        for (ULONG chosenPicture : chosen)
            if (chosenPicture < kinds.size())
                toWrite.push_back(kinds[chosenPicture]);
        const std::vector<std::string> names = PictureNames(Stem(file), toWrite);
        for (size_t i = 0; i < toWrite.size(); i++)
            run->names.emplace(toWrite[i].picture, names[i]);
        for (size_t i = 0; i < chosen.size(); i++)
            run->outputs.push_back(
                {chosen[i], TargetOf(options_, run->file, run->kinds, run->names, chosen[i], options_.iconset || options_.iconsetBeside ? slotNames[i] : ""), fallbacks});
        run->results.assign(run->outputs.size(), "");
        run->wrote.assign(run->outputs.size(), "");
        if (written && count && picture && !run->outputs.empty() && run->outputs.front().picture == wanted) {
            run->results.front() = Write(run, 0, std::move(picture), error);
            run->firstDone = true;
        }
    }

    // An output of the plan that planning did not write; with the default
    // choice, the next best picture where it does not load.
    void Convert(FileRun *run, size_t k)
    {
        Output &output = run->outputs[k];
        std::string failed;
        for (size_t next = 0;; next++) {
            Error error;
            std::unique_ptr<LoadedPicture> picture =
                session_.Load(run->file, output.picture, nullptr, &error, run->directory, nullptr, DepthFor(run, output.picture));
            if (SaidOnceForTheFile(run, error))
                return;
            std::string result;
            if (picture || next >= output.fallbacks.size()) {
                // A payload that fails to decode gives way too, not only a
                // picture that fails to load.
                bool undecodable = false;
                result = Write(run, k, std::move(picture), error, &undecodable);
                if (!undecodable || next >= output.fallbacks.size()) {
                    run->results[k] = failed + result;
                    return;
                }
            } else {
                result = Failure(run->file, output.picture, error);
            }
            failed += result + "; trying picture " + std::to_string(output.fallbacks[next]) + " instead\n";
            output.picture = output.fallbacks[next];
            output.target = TargetOf(options_, run->file, run->kinds, run->names, output.picture, "");
        }
    }

    // What stopped a run's outputs, said once for the run rather than once
    // for every picture it kept from being written: an output directory
    // that cannot be made or written into, standard output failing.
    const std::map<std::string, std::string> &RunFailures() const { return folders_.Failures(); }
    size_t Written() const { return written_.load(); }

private:
    // A file that changed under its name fails the rest of its pictures
    // with one line, not one for each.
    bool SaidOnceForTheFile(FileRun *run, const Error &error)
    {
        if (error.message != ChangedWhileRead)
            return false;
        std::lock_guard<std::mutex> guard(lock_);
        if (run->failure.empty())
            run->failure = Failure(run->file, std::nullopt, error);
        return true;
    }

    // A picture whose payload may be a PNG to write as it is is loaded with
    // its header and payload alone first: a valid PNG needs no decoding.
    Session::Depth DepthFor(const FileRun *run, ULONG picture) const
    {
        const bool png = picture < run->kinds.size() && MayHoldPng(run->kinds[picture]);
        return passThrough_ && png ? Session::Depth::HeaderAndPayload : Session::Depth::Pixels;
    }

    // Each picture that may be of a size of its own is named and chosen by
    // it: its header is read (a few bytes of a PNG, a JPEG 2000's boxes).
    void TakeOwnSizes(FileRun *run, const LoadedPicture *loaded, ULONG loadedIndex)
    {
        for (PictureKind &kind : run->kinds) {
            if (!MayHaveOwnSize(kind))
                continue;
            if (loaded && kind.picture == loadedIndex) {
                kind = WithOwnSize(kind, loaded->Info());
                continue;
            }
            Error ignored;
            if (std::unique_ptr<LoadedPicture> header =
                    session_.Load(run->file, kind.picture, nullptr, &ignored, run->directory, nullptr, Session::Depth::Header))
                kind = WithOwnSize(kind, header->Info());
        }
    }

    // The PNG file of a loaded picture: its payload's own bytes, as the
    // class read them, where they are a whole, valid PNG of the picture,
    // else the picture encoded, loaded whole where it was not; empty, with
    // why, when it cannot be had. The picture is disposed of once read, so
    // that its pixels and the file are not both held longer than it takes.
    std::span<const uint8_t> PngOf(const FileRun *run, ULONG index, std::unique_ptr<LoadedPicture> picture,
                                   PayloadBlock *payload, PngFile *encoded, Error *failure)
    {
        const PictureInfo info = picture->Info();
        *payload = picture->TakePayload();
        if (info.format == "PNG" && IsWholeRgba8Png(payload->bytes(), info.width, info.height))
            return payload->bytes();
        *payload = PayloadBlock();
        if (!picture->HoldsPixels() && !(picture = session_.Load(run->file, index, nullptr, failure, run->directory)))
            return {};
        PngRows rows(info.width, info.height);
        if (!picture->ReadInto(rows)) {
            *failure = {0, "the picture holds no pixels to read"};
            return {};
        }
        picture.reset();
        *encoded = EncodePng(rows, options_.smallest, &failure->message);
        return {encoded->bytes.get(), encoded->size};
    }

    // Empty when written (or kept from it by a failure of the run's), else the message.
    // undecodable: set when the picture loaded but its pixels could not be had.
    std::string Write(FileRun *run, size_t k, std::unique_ptr<LoadedPicture> picture, const Error &error,
                      bool *undecodable = nullptr)
    {
        const std::string &file = run->file;
        const ULONG index = run->outputs[k].picture;
        const std::string &target = run->outputs[k].target;
        if (!picture)
            return Failure(file, index, error);
        PayloadBlock payload;
        PngFile encoded;
        Error failure{0, ""};
        const std::span<const uint8_t> png = PngOf(run, index, std::move(picture), &payload, &encoded, &failure);
        if (!failure.message.empty()) {
            if (undecodable)
                *undecodable = true;
            return SaidOnceForTheFile(run, failure) ? "" : Failure(file, index, failure);
        }
        const std::string place = folders_.PlaceOf(file, target);
        if (place.empty())
            return "";
        // Only -o names one file; the made-up names are the command's own,
        // never followed through a link.
        const OutputName name = options_.out && !IntoDirectory(options_) ? OutputName::Given : OutputName::Made;
        const OutputResult result = WriteOutput(place, name, png, options_.sync);
        if (!result.failure.empty()) {
            const std::string shown = target == "-" ? "standard output" : ShownName(target);
            if (!result.ofRun)
                return Failure(file, index, {0, "cannot write " + shown + ": " + result.failure});
            const std::string where = target == "-" ? "to standard output" : "into " + ShownName(std::filesystem::path(target).parent_path().string());
            folders_.Fail(where, "cannot write " + where + ": " + result.failure);
            return "";
        }
        written_++;
        if (options_.verbose)
            run->wrote[k] = ShownName(file) + ": picture " + std::to_string(index) + ": wrote " + (target == "-" ? "standard output" : ShownName(target));
        return "";
    }

    Session &session_;
    const ConvertOptions &options_;
    const bool passThrough_;  // a valid PNG payload written as it is
    OutputFolders folders_;
    std::mutex lock_;
    std::atomic<size_t> written_{0};
};
}  // namespace

int RunConvert(const std::vector<std::string> &args)
{
    const auto started = std::chrono::steady_clock::now();
    ConvertOptions options;
    const std::string wrong = ParseConvertOptions(args, &options);
    if (!wrong.empty())
        return UsageError(wrong, "convert");
    if (options.help)
        return PrintHelp("convert");
    // PNG bytes would only garble a terminal, and could drive it.
    if (std::count(options.files.begin(), options.files.end(), "-") && ::isatty(0))
        return UsageError(TerminalInput, "convert");
    if (options.out == "-" && ::isatty(1))
        return UsageError(TerminalOutput, "convert");
    // Nor is an icon made a PNG file, nor a folder given a picture's name.
    if (options.out && *options.out != "-" && !IsOneOf(*options.out, options.files)) {
        std::error_code error;
        const std::string &out = *options.out;
        const bool folder = options.all || options.iconset || options.iconsetBeside;
        std::string wrong;
        if (folder && NamesAPicture(out) && !std::filesystem::is_directory(out, error))
            wrong = "-o " + ShownName(out) + " names a picture: this writes into a folder (-o " +
                    ShownName(WithExtension(out, "") + "/") + ")";
        else if (!IntoDirectory(options) && NamesAnIcon(out))
            wrong = "-o " + ShownName(out) + " names an icon: convert writes a PNG file (-o " +
                    ShownName(WithExtension(out, ".png")) + ")";
        if (!wrong.empty()) {
            std::fprintf(stderr, "emblem: %s\n", wrong.c_str());
            return 1;
        }
    }
    const std::string collision = Collision(options);
    if (!collision.empty())
        return UsageError(collision, "convert");
    const std::string overwrite = OverwritesAnInput(options);
    if (!overwrite.empty()) {
        std::fprintf(stderr, "emblem: %s\n", overwrite.c_str());
        return 1;
    }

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
    std::atomic<size_t> planned{0};
    std::optional<ProgressLine> progress;
    if (!options.quiet)
        progress.emplace([&] {
            const size_t total = planned.load();
            return "emblem: " + std::to_string(converter.Written()) + (total ? " of " + std::to_string(total) : "") +
                   " pictures written, " + std::to_string(runs.size()) + " file" + (runs.size() == 1 ? "" : "s");
        });
    const size_t threads = ThreadsFor(options.jobs, runs.size());
    session.ShareCodecWith(threads);
    InParallel(order.size(), threads, [&](size_t i) { converter.Plan(&runs[order[i]]); });

    // Then every other output, over every thread.
    std::vector<std::pair<FileRun *, size_t>> pictures;
    for (size_t i : order)
        for (size_t k = runs[i].firstDone ? 1 : 0; k < runs[i].outputs.size(); k++)
            pictures.emplace_back(&runs[i], k);
    size_t total = pictures.size();
    for (const FileRun &run : runs)
        total += run.firstDone ? 1 : 0;
    planned = total;
    const size_t pictureThreads = ThreadsFor(options.jobs, pictures.size());
    session.ShareCodecWith(pictureThreads);
    InParallel(pictures.size(), pictureThreads, [&](size_t i) { converter.Convert(pictures[i].first, pictures[i].second); });
    progress.reset();

    int status = 0;
    size_t failed = 0;
    for (const auto &[where, failure] : converter.RunFailures()) {
        std::fprintf(stderr, "emblem: %s\n", failure.c_str());
        status = 1;
    }
    for (const FileRun &run : runs) {
        failed += !run.failure.empty() + std::count_if(run.results.begin(), run.results.end(), [](const std::string &r) { return !r.empty(); });
        if (!options.quiet)
            for (const std::string &note : run.notes)
                std::fprintf(stderr, "emblem: %s\n", note.c_str());
        for (const std::string &line : run.wrote)
            if (!line.empty())
                std::fprintf(stderr, "emblem: %s\n", line.c_str());
        std::string messages = Said(run.failure);
        for (const std::string &result : run.results)
            messages += Said(result);
        std::fputs(messages.c_str(), stderr);
        if (!messages.empty())
            status = 1;
    }
    if (options.verbose) {
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
        // The time to a person; a log keeps the same lines on every run.
        char took[32] = "";
        if (::isatty(2))
            std::snprintf(took, sizeof took, ", %.2f s", seconds);
        std::fprintf(stderr, "emblem: %zu file%s, %zu picture%s written, %zu failed%s\n", runs.size(),
                     runs.size() == 1 ? "" : "s", converter.Written(), converter.Written() == 1 ? "" : "s", failed, took);
    }
    if (!CloseStandardOutput())
        status = 1;
    return status;
}

}  // namespace emblem
