/*
 * Works out the path of each picture and checks those paths against the inputs. TargetOf joins
 * FolderFor, itself built from BaseFolder and MirroredFolder, with a file name. Collision compares
 * the names as text, without touching the disk, while OverwritesAnInput compares device and inode
 * numbers of files that exist. Both give an empty string when nothing is wrong.
 */
#include "tools/emblem/convert_targets.h"

#include <map>
#include <optional>
#include <sys/stat.h>
#include <utility>

#include "tools/emblem/session.h"

namespace emblem {
namespace {

// What the run's made-up names of a file begin with.
std::string NamePrefix(const ConvertOptions &options, const std::string &file)
{
    // OverwritesAnInput searches folders by this prefix, so it has to match how the names from
    // TargetOf begin.
    return options.iconset || options.iconsetBeside ? "icon_" : Stem(file) + "-";
}

// The file a name reaches: followed through links where the kernel will
// follow them (a name given with -o), not where the command replaces the
// name itself (the names it makes up).
std::optional<std::pair<dev_t, ino_t>> FileAt(const std::string &path, bool follow)
{
    struct stat info;
    // "-" stands for standard output here, never for standard input.
    const int named = path == "-" ? 1 : -1;
    if ((named >= 0 ? ::fstat(named, &info) : follow ? ::stat(path.c_str(), &info) : ::lstat(path.c_str(), &info)) != 0)
        return std::nullopt;
    // A made-up name that is a link, folder or device is not itself an input's data, so it counts
    // as no file.
    if (!follow && !S_ISREG(info.st_mode))
        return std::nullopt;
    return std::pair{info.st_dev, info.st_ino};
}

}  // namespace

std::string Stem(const std::string &path)
{
    // Just the last extension goes: a/logo.v2.icns gives "logo.v2".
    return path == "-" ? "stdin" : std::filesystem::path(path).stem().string();
}

std::filesystem::path BaseFolder(const ConvertOptions &options)
{
    return options.iconset ? *options.iconset : options.out && IntoDirectory(options) ? *options.out : ".";
}

// ".." is dropped as text, not resolved: a/../b/x.icns gives a/b. The result has to stay relative,
// because joining an absolute path to the base would replace the base. dropped is set to true but
// never to false, so the caller must start it at false; a "." left out does not count.
std::filesystem::path MirroredFolder(const ConvertOptions &options, const std::string &file, bool *dropped)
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

// OutputFolders::PlaceOf splits this same folder into a base and a mirrored part, so a change to
// the layout here has to be made there too.
std::filesystem::path FolderFor(const ConvertOptions &options, const std::string &file)
{
    if (options.iconsetBeside) {
        const std::filesystem::path beside = options.out ? std::filesystem::path(*options.out) / MirroredFolder(options, file)
                                                         : std::filesystem::path(file == "-" ? "" : file).parent_path();
        return beside / (Stem(file) + ".iconset");
    }
    return BaseFolder(options) / MirroredFolder(options, file);
}

std::string TargetOf(const ConvertOptions &options, const std::string &file, const std::vector<PictureKind> &kinds,
                     const std::unordered_map<ULONG, std::string> &names, ULONG picture, const std::string &slot)
{
    if (options.out && !IntoDirectory(options))
        return *options.out;
    std::string name = slot;
    // A picture number beyond kinds has no known family or size, so it falls back to the numbered
    // name: logo-7.png, where a known dark picture 3 gives logo-3-dark.png under --numbered.
    const bool known = picture < kinds.size();
    if (name.empty() && (options.numbered || !known)) {
        const std::string family = !known || kinds[picture].family == "plain" ? "" : "-" + kinds[picture].family;
        name = Stem(file) + "-" + std::to_string(picture) + family + ".png";
    } else if (name.empty()) {
        const auto named = names.find(picture);
        // A picture that took a failed one's place is the only one written.
        name = named != names.end() ? named->second : PictureNames(Stem(file), {kinds[picture]}).front();
    }
    return (FolderFor(options, file) / name).string();
}

std::string Collision(const ConvertOptions &options)
{
    if (!IntoDirectory(options) && options.out)
        return "";
    std::map<std::string, std::string> byName;
    for (const std::string &file : options.files) {
        // Normalised so that two spellings of one folder give one key. a/logo.icns and b/logo.icns
        // both come to logo in the current folder and collide; --keep-paths keeps them apart.
        const std::string folder = FolderFor(options, file).lexically_normal().string();
        const std::string shown = file == "-" ? "standard input" : ShownName(file);
        auto [at, added] = byName.emplace(folder + "/" + Stem(file), shown);
        if (added)
            continue;
        if (at->second == shown)
            return shown + " is given twice";
        return at->second + " and " + shown + " would both make " +
               ShownName((std::filesystem::path(folder) / Stem(file)).string() + "-*.png") + " (see --keep-paths)";
    }
    return "";
}

std::string OverwritesAnInput(const ConvertOptions &options)
{
    // Keyed by device and inode, so an input is recognised under another spelling, through a link
    // or as a hard link.
    std::map<std::pair<dev_t, ino_t>, std::string> inputs;
    for (const std::string &file : options.files) {
        // Standard input is looked at by its descriptor, 0, since FileAt would take "-" for
        // standard output; the second branch leaves "-" out for the same reason.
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
        // A folder that does not exist yet sets error and gives no entries: there is nothing in it
        // to replace.
        for (const auto &entry : std::filesystem::directory_iterator(FolderFor(options, file), error)) {
            const std::string name = entry.path().filename().string();
            // At least one character must stand between prefix and extension: for "logo-",
            // logo-.png is passed over and logo-0.png is checked. The length test comes first
            // because it also keeps name.size() - 4 from wrapping round.
            if (name.size() <= prefix.size() + 4 || name.compare(0, prefix.size(), prefix) != 0 ||
                name.compare(name.size() - 4, 4, ".png") != 0)
                continue;
            if (const std::string wrong = check(entry.path().string(), false); !wrong.empty())
                return wrong;
        }
    }
    return "";
}

}  // namespace emblem
