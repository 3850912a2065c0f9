#include "tools/emblem/create_target.h"

#include "tools/emblem/session.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

namespace emblem {
namespace {

// The input's name without its folder and extension: App of App.iconset/,
// of App.iconset/. and of "." inside it.
std::string StemOf(const std::string &input)
{
    std::error_code error;
    std::filesystem::path path = std::filesystem::absolute(input, error).lexically_normal();
    while (!path.empty() && !path.has_filename() && path != path.root_path())
        path = path.parent_path();
    return path.stem().string();
}

// The outermost of the folders up to folder that do not exist yet.
std::string FirstMissing(const std::filesystem::path &folder)
{
    std::error_code error;
    std::filesystem::path missing;
    for (std::filesystem::path at = std::filesystem::absolute(folder, error).lexically_normal();
         !at.empty() && !std::filesystem::exists(at, error); at = at.parent_path()) {
        missing = at;
        if (at == at.parent_path())
            break;
    }
    return missing.string();
}

// Whether a new file can be made in the folder the path names, as far as
// can be known before making it.
std::string FolderProblem(const std::string &path)
{
    const std::filesystem::path parent = std::filesystem::path(path).parent_path();
    const std::string folder = parent.empty() ? std::string(".") : parent.string();
    struct stat info;
    if (::stat(folder.c_str(), &info) != 0)
        return std::strerror(errno);
    if (!S_ISDIR(info.st_mode))
        return std::strerror(ENOTDIR);
    if (::access(folder.c_str(), W_OK | X_OK) != 0)
        return std::strerror(errno);
    return "";
}

std::string TargetProblem(const CreateTarget &target)
{
    if (target.path == "-")
        return "";
    struct stat info;
    const bool follow = target.name == OutputName::Given;
    if ((follow ? ::stat(target.path.c_str(), &info) : ::lstat(target.path.c_str(), &info)) != 0)
        return errno == ENOENT ? FolderProblem(target.path) : std::strerror(errno);
    if (S_ISDIR(info.st_mode))
        return "it is a directory";
    // A device or FIFO is written into, and only the writing tells.
    if (!S_ISREG(info.st_mode) && !S_ISLNK(info.st_mode))
        return "";
    if (S_ISREG(info.st_mode) && follow && ::access(target.path.c_str(), W_OK) != 0)
        return std::strerror(errno);
    // Replaced by a file renamed into its folder: the link's own, or the file's.
    std::error_code error;
    const std::string resolved = follow ? std::filesystem::canonical(target.path, error).string() : target.path;
    return FolderProblem(error ? target.path : resolved);
}

}  // namespace

MadeFolders::~MadeFolders()
{
    if (kept_ || target_.madeFolder.empty())
        return;
    // Innermost first, each only while it is empty.
    std::error_code error;
    const std::filesystem::path outermost = target_.madeFolder;
    for (std::filesystem::path at = std::filesystem::absolute(std::filesystem::path(target_.path).parent_path(), error)
                                        .lexically_normal();
         !at.empty() && std::filesystem::remove(at, error); at = at.parent_path())
        if (at == outermost)
            break;
}

std::string CannotWrite(const std::string &path)
{
    return path == "-" ? "cannot write to standard output" : "cannot write " + ShownName(path);
}

std::string ChooseCreateTarget(const CreateOptions &options, CreateTarget *target)
{
    if (!options.out) {
        *target = {*DefaultCreateOutput(options), OutputName::Made, ""};
    } else {
        const std::string &out = *options.out;
        std::error_code error;
        if (out != "-" && (out.back() == '/' || std::filesystem::is_directory(out, error))) {
            std::vector<std::string> inputs = options.inputs;
            if (options.from)
                inputs.push_back(*options.from);
            if (inputs.size() != 1)
                return "with several inputs, -o names the file: -o " + ShownName((std::filesystem::path(out) / "NAME.icns").string());
            const std::string missing = FirstMissing(out);
            std::filesystem::create_directories(out, error);
            if (error)
                return "cannot make directory " + ShownName(out) + ": " + error.message();
            *target = {(std::filesystem::path(out) / (StemOf(inputs[0]) + ".icns")).string(), OutputName::Made, missing};
        } else {
            *target = {out, OutputName::Given, ""};
        }
    }
    const std::string problem = TargetProblem(*target);
    return problem.empty() ? "" : CannotWrite(target->path) + ": " + problem;
}

}  // namespace emblem
