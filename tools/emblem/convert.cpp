// emblem convert: pictures to 8-bit RGBA PNG files, on several threads.
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <map>
#include <mutex>
#include <set>
#include <span>
#include <tuple>
#include <unordered_map>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "tools/emblem/commands.h"
#include "tools/emblem/options.h"
#include "tools/emblem/output.h"
#include "tools/emblem/parallel.h"
#include "tools/emblem/progress.h"
#include "tools/emblem/picture_choice.h"
#include "tools/emblem/png_check.h"
#include "tools/emblem/session.h"

namespace emblem {
namespace {

// Output names come from the input's name without its extension;
// standard input is "stdin".
std::string Stem(const std::string &path)
{
    return path == "-" ? "stdin" : std::filesystem::path(path).stem().string();
}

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

// What a file holds, on lines of their own that fit 80 columns once said:
// "FILE: it holds A, B, ...", then "FILE:   C, D, ...".
std::string HeldList(const std::string &file, const std::string &list)
{
    const std::string name = ShownName(file) + ": ";
    std::string lines, line = name + "it holds";
    for (size_t at = 0; at < list.size();) {
        const size_t end = std::min(list.find(", ", at), list.size());
        const std::string item = list.substr(at, end - at) + (end < list.size() ? "," : "");
        if (line.size() + 1 + item.size() > 72 && line.size() > name.size() + 2) {
            lines += "\n" + line;
            line = name + " ";
        }
        line += " " + item;
        at = end + 2;
    }
    return lines + "\n" + line;
}

// Where a run's made-up names go: the iconset's directory, OUT as a
// directory, or the current one.
std::filesystem::path BaseFolder(const ConvertOptions &options)
{
    return options.iconset ? *options.iconset : options.out && IntoDirectory(options) ? *options.out : ".";
}

// With --keep-paths, the input's own folder as it is mirrored under the
// base: its root and every ".." dropped, as tar drops them, so that it
// stays beneath; dropped says whether any was.
std::filesystem::path MirroredFolder(const ConvertOptions &options, const std::string &file, bool *dropped = nullptr)
{
    std::filesystem::path mirrored;
    if (!options.keepPaths || file == "-")
        return mirrored;
    const std::filesystem::path parent = std::filesystem::path(file).parent_path();
    for (const std::filesystem::path &part : parent.relative_path()) {
        if (part == ".." && dropped)
            *dropped = true;
        if (part != ".." && part != "." && !part.empty())
            mirrored /= part;
    }
    if (parent.has_root_path() && dropped)
        *dropped = true;
    return mirrored;
}

// Where a file's made-up names go; with --iconset FILE.icns, its
// STEM.iconset beside it, or under -o DIR.
std::filesystem::path FolderFor(const ConvertOptions &options, const std::string &file)
{
    if (options.iconsetBeside) {
        const std::filesystem::path beside = options.out ? std::filesystem::path(*options.out) / MirroredFolder(options, file)
                                                         : std::filesystem::path(file == "-" ? "" : file).parent_path();
        return beside / (Stem(file) + ".iconset");
    }
    return BaseFolder(options) / MirroredFolder(options, file);
}

// What the run's made-up names of a file begin with.
std::string NamePrefix(const ConvertOptions &options, const std::string &file)
{
    return options.iconset || options.iconsetBeside ? "icon_" : Stem(file) + "-";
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
        const std::string shown = file == "-" ? "standard input" : ShownName(file);
        auto [at, added] = byName.emplace(folder + "/" + Stem(file), shown);
        if (added)
            continue;
        if (at->second == shown)
            return shown + " is given twice";
        return at->second + " and " + shown + " would both make " + (std::filesystem::path(folder) / Stem(file)).string() +
               "-*.png (see --keep-paths)";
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
    for (const std::string &file : options.files) {
        struct stat info;
        // Standard input is an input too, where it is a file an output could reach.
        if (file == "-" && ::fstat(0, &info) == 0 && (S_ISREG(info.st_mode) || S_ISBLK(info.st_mode)))
            inputs.emplace(std::pair{info.st_dev, info.st_ino}, "standard input");
        else if (auto at = FileAt(file, true); at && file != "-")
            inputs.emplace(*at, file);
    }
    auto check = [&](const std::string &output, bool follow) -> std::string {
        const auto at = FileAt(output, follow);
        const auto input = at ? inputs.find(*at) : inputs.end();
        if (input == inputs.end())
            return "";
        return (output == "-" ? std::string("standard output") : ShownName(output)) + " is the input " + ShownName(input->second) +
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

// The sizes the pictures are of, as --size takes them: 16, 100x10, 16@2x.
std::string SizesOf(const std::vector<PictureKind> &kinds)
{
    std::set<std::tuple<ULONG, ULONG, ULONG>> sizes;
    for (const PictureKind &kind : kinds) {
        const ULONG scale = kind.scale ? kind.scale : 1;
        sizes.emplace(scale, kind.width / scale, kind.height / scale);
    }
    std::string text;
    for (const auto &[scale, width, height] : sizes) {
        text += text.empty() ? "" : ", ";
        text += width == height ? std::to_string(width) : std::to_string(width) + "x" + std::to_string(height);
        text += scale == 2 ? "@2x" : "";
    }
    return text;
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
    std::vector<std::string> notes;    // with -v: what was written, and slots left out
    bool firstDone = false;            // written from the object that counted
    Directory directory;               // the file's elements, for every load after the first
    std::vector<PictureKind> kinds;    // by picture number, of their own sizes
    std::unordered_map<ULONG, std::string> names;  // the made-up names of the pictures chosen, by number
};

class Converter {
public:
    Converter(Session &session, const ConvertOptions &options)
        : session_(session), options_(options), passThrough_(!options.recompress && !options.smallest)
    {
    }
    ~Converter()
    {
        for (const auto &[folder, fd] : folderDescriptors_)
            ::close(fd);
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
            run->notes.push_back(ShownName(file) + ": its root and \"..\" dropped from the folder kept beneath " + BaseFolder(options_).string());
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
                    kinds[salvaged.picture] = OwnSize(kinds[salvaged.picture], salvaged.info);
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
        std::vector<ULONG> chosen;
        std::vector<std::string> slotNames;
        std::vector<ULONG> fallbacks;
        if (options_.iconset || options_.iconsetBeside) {
            std::vector<std::string> missing;
            for (const Slot &slot : IconsetSlots(loadable, &missing)) {
                chosen.push_back(slot.picture);
                slotNames.push_back(slot.name);
            }
            for (const std::string &name : missing)
                if (options_.verbose)
                    run->notes.push_back(ShownName(file) + ": no picture for " + name);
            // An iconset holds one icon; the dark one is not lost without a word.
            if (std::any_of(loadable.begin(), loadable.end(), [](const PictureKind &kind) { return kind.family == "dark"; }))
                run->notes.push_back(ShownName(file) + ": its dark family left out of the iconset (--all writes it)");
        } else if (options_.size) {
            chosen = PicturesOfSize(loadable, *options_.size, !options_.all);
            if (chosen.empty() && count)
                run->failure = Failure(file, std::nullopt, {LONG(DTERROR_NOT_AVAILABLE), "no picture of " + SizeText(*options_.size)}) +
                               HeldList(file, "--size " + SizesOf(kinds));
        } else if (options_.type) {
            // The file's own first, then a nested family's; with --all, every one.
            for (const PictureKind &kind : loadable)
                if (kind.type == *options_.type && (options_.all || chosen.empty()))
                    chosen.push_back(kind.picture);
            std::set<std::string> types;
            for (const PictureKind &kind : kinds)
                types.insert(kind.type);
            std::string held;
            for (const std::string &type : types)
                held += (held.empty() ? "" : ", ") + type;
            const std::string asked = options_.type->substr(0, options_.type->find_last_not_of(' ') + 1);
            if (chosen.empty() && count)
                run->failure = Failure(file, std::nullopt, {LONG(DTERROR_NOT_AVAILABLE), "no picture of type " + asked}) +
                               HeldList(file, held);
        } else if (options_.all) {
            for (const PictureKind &kind : kinds)
                chosen.push_back(kind.picture);
        } else if (options_.picture) {
            if (wanted < kinds.size())
                chosen.push_back(wanted);
            else if (count) {
                const std::string range = *count == 1 ? "picture 0 only" : "pictures 0\u2013" + std::to_string(*count - 1);
                run->failure = Failure(file, wanted, {LONG(DTERROR_NOT_AVAILABLE), "the file holds " + range});
            }
        } else {
            std::vector<ULONG> order = LargestFirst(loadable);
            if (!order.empty())
                chosen.push_back(order.front());
            // Only the default gives way; --largest asks for that picture.
            if (!options_.largest && !order.empty())
                fallbacks.assign(order.begin() + 1, order.end());
        }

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
                {chosen[i], Target(run, chosen[i], options_.iconset || options_.iconsetBeside ? slotNames[i] : ""), fallbacks});
        run->results.assign(run->outputs.size(), "");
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
            output.target = Target(run, output.picture, "");
        }
    }

    // What stopped a run's outputs, said once for the run rather than once
    // for every picture it kept from being written: an output directory
    // that cannot be made or written into, standard output failing.
    const std::map<std::string, std::string> &RunFailures() const { return runFailures_; }
    size_t Written() const { return written_.load(); }

private:
    // A file that changed under its name fails the rest of its pictures
    // with one line, not one for each.
    bool SaidOnceForTheFile(FileRun *run, const Error &error)
    {
        if (error.message != ChangedWhileRead)
            return false;
        std::lock_guard<std::mutex> guard(folderLock_);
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

    // The kind with the size its payload's header gives.
    static PictureKind OwnSize(PictureKind kind, const PictureInfo &info)
    {
        if (info.width && info.height) {
            kind.width = info.width;
            kind.height = info.height;
        }
        return kind;
    }

    // Each picture that may be of a size of its own is named and chosen by
    // it: its header is read (a few bytes of a PNG, a JPEG 2000's boxes).
    void TakeOwnSizes(FileRun *run, const LoadedPicture *loaded, ULONG loadedIndex)
    {
        for (PictureKind &kind : run->kinds) {
            if (!MayHaveOwnSize(kind))
                continue;
            if (loaded && kind.picture == loadedIndex) {
                kind = OwnSize(kind, loaded->Info());
                continue;
            }
            Error ignored;
            if (std::unique_ptr<LoadedPicture> header =
                    session_.Load(run->file, kind.picture, nullptr, &ignored, run->directory, nullptr, Session::Depth::Header))
                kind = OwnSize(kind, header->Info());
        }
    }

    // OUT, or the made-up name in the file's folder: the slot's, STEM-N.png
    // with --numbered, else the name that says what the picture is.
    std::string Target(const FileRun *run, ULONG picture, const std::string &slot)
    {
        if (options_.out && !IntoDirectory(options_))
            return *options_.out;
        std::string name = slot;
        const bool known = picture < run->kinds.size();
        if (name.empty() && (options_.numbered || !known)) {
            const std::string family = !known || run->kinds[picture].family == "plain" ? "" : "-" + run->kinds[picture].family;
            name = Stem(run->file) + "-" + std::to_string(picture) + family + ".png";
        } else if (name.empty()) {
            const auto named = run->names.find(picture);
            // A picture that took a failed one's place is the only one written.
            name = named != run->names.end() ? named->second : PictureNames(Stem(run->file), {run->kinds[picture]}).front();
        }
        return (FolderFor(options_, run->file) / name).string();
    }

    // The place the target is written through: its folder made when its
    // first picture is about to be written, the base as the user named it,
    // a mirrored folder beneath it one component at a time, never through
    // a link, and held open so that the file is made where that walk led.
    // Empty when the folder cannot be had.
    std::string PlaceOf(const FileRun *run, const std::string &target)
    {
        if (!IntoDirectory(options_))
            return target;
        const std::filesystem::path path(target);
        // The folder as the user named it, and what is made beneath it.
        std::filesystem::path base = BaseFolder(options_), mirrored = MirroredFolder(options_, run->file);
        if (options_.iconsetBeside) {
            const std::string set = Stem(run->file) + ".iconset";
            const std::filesystem::path parent = std::filesystem::path(run->file == "-" ? "" : run->file).parent_path();
            base = options_.out ? std::filesystem::path(*options_.out) : parent.empty() ? std::filesystem::path(".") : parent;
            mirrored = options_.out ? mirrored / set : std::filesystem::path(set);
        }
        const std::string folder = path.parent_path().string();
        std::lock_guard<std::mutex> guard(folderLock_);
        if (!foldersTried_.insert(folder).second) {
            if (runFailures_.count(folder))
                return "";
            const auto fd = folderDescriptors_.find(folder);
            return fd == folderDescriptors_.end() ? target : "/proc/self/fd/" + std::to_string(fd->second) + "/" + path.filename().string();
        }
        std::error_code error;
        std::filesystem::create_directories(base, error);
        if (error) {
            runFailures_[folder] = "cannot make directory " + base.string() + ": " + error.message();
            return "";
        }
        if (mirrored.empty())
            return target;
        int fd = ::open(base.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        std::filesystem::path made = base;
        for (const std::filesystem::path &part : mirrored) {
            made /= part;
            if (fd >= 0 && ::mkdirat(fd, part.c_str(), 0777) != 0 && errno != EEXIST) {
                ::close(fd);
                fd = -1;
            }
            const int next = fd < 0 ? -1 : ::openat(fd, part.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
            const int problem = errno;
            struct stat info;
            const bool link = next < 0 && fd >= 0 && ::fstatat(fd, part.c_str(), &info, AT_SYMLINK_NOFOLLOW) == 0 && S_ISLNK(info.st_mode);
            if (fd >= 0)
                ::close(fd);
            fd = next;
            if (fd < 0) {
                runFailures_[folder] = "cannot make directory " + made.string() + ": " +
                                       (link ? "it is a symbolic link, not followed beneath " + base.string() : std::strerror(problem));
                return "";
            }
        }
        folderDescriptors_[folder] = fd;
        return "/proc/self/fd/" + std::to_string(fd) + "/" + path.filename().string();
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
        const std::string place = PlaceOf(run, target);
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
            std::lock_guard<std::mutex> guard(folderLock_);
            runFailures_.emplace(where, "cannot write " + where + ": " + result.failure);
            return "";
        }
        written_++;
        if (options_.verbose) {
            std::lock_guard<std::mutex> guard(folderLock_);
            run->notes.push_back(ShownName(file) + ": picture " + std::to_string(index) + ": wrote " + (target == "-" ? "standard output" : ShownName(target)));
        }
        return "";
    }

    Session &session_;
    const ConvertOptions &options_;
    const bool passThrough_;  // a valid PNG payload written as it is
    std::mutex folderLock_;
    std::set<std::string> foldersTried_;
    std::map<std::string, int> folderDescriptors_;
    std::map<std::string, std::string> runFailures_;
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
        for (const std::string &note : run.notes)
            std::fprintf(stderr, "emblem: %s\n", note.c_str());
        std::string messages = Said(run.failure);
        for (const std::string &result : run.results)
            messages += Said(result);
        std::fputs(messages.c_str(), stderr);
        if (!messages.empty())
            status = 1;
    }
    if (options.verbose) {
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
        std::fprintf(stderr, "emblem: %zu file%s, %zu picture%s written, %zu failed, %.2f s\n", runs.size(),
                     runs.size() == 1 ? "" : "s", converter.Written(), converter.Written() == 1 ? "" : "s", failed, seconds);
    }
    if (!CloseStandardOutput())
        status = 1;
    return status;
}

}  // namespace emblem
