/*
 * Makes the output folders of a run on demand and gives back the path through which each picture
 * is to be written. PlaceOf does the work once per folder, under a lock, and remembers the
 * outcome: a failure, an open descriptor, or neither when the target's own path will do. Paths
 * through a descriptor hold only as long as the OutputFolders object lives, so it must outlast the
 * writing.
 */
#include "tools/emblem/convert_folders.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

#include "tools/emblem/convert_targets.h"

namespace emblem {

OutputFolders::~OutputFolders()
{
    for (const auto &[folder, fd] : descriptors_)
        ::close(fd);
}

std::string OutputFolders::PlaceOf(const std::string &file, const std::string &target)
{
    if (!IntoDirectory(options_))
        return target;
    const std::filesystem::path path(target);
    // The folder as the user named it, and what is made beneath it.
    std::filesystem::path base = BaseFolder(options_), mirrored = MirroredFolder(options_, file);
    // The .iconset folder counts as mirrored, not as base, so a link in its place is refused. For
    // icons/app.icns without -o, base is icons and mirrored is app.iconset.
    if (options_.iconsetBeside) {
        const std::string set = Stem(file) + ".iconset";
        const std::filesystem::path parent = std::filesystem::path(file == "-" ? "" : file).parent_path();
        base = options_.out ? std::filesystem::path(*options_.out) : parent.empty() ? std::filesystem::path(".") : parent;
        mirrored = options_.out ? mirrored / set : std::filesystem::path(set);
    }
    const std::string folder = path.parent_path().string();
    std::lock_guard<std::mutex> guard(lock_);
    // The lock is held while a folder is made, so a second thread asking for the same one waits
    // and then finds the outcome here.
    if (!tried_.insert(folder).second) {
        if (failures_.count(folder))
            return "";
        const auto fd = descriptors_.find(folder);
        return fd == descriptors_.end() ? target : "/proc/self/fd/" + std::to_string(fd->second) + "/" + path.filename().string();
    }
    std::error_code error;
    std::filesystem::create_directories(base, error);
    if (error) {
        failures_[folder] = "cannot make directory " + ShownName(base.string()) + ": " + error.message();
        return "";
    }
    if (mirrored.empty())
        return target;
    // If this open fails, fd is -1 and the loop's first turn reports it.
    int fd = ::open(base.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    std::filesystem::path made = base;
    for (const std::filesystem::path &part : mirrored) {
        made /= part;
        // EEXIST is no failure: an earlier run or another input may have made the folder. The
        // openat below decides whether it is usable.
        if (fd >= 0 && ::mkdirat(fd, part.c_str(), 0777) != 0 && errno != EEXIST) {
            ::close(fd);
            fd = -1;
        }
        const int next = fd < 0 ? -1 : ::openat(fd, part.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        // Saved at once, since fstatat and close may change errno before the message is made.
        const int problem = errno;
        struct stat info;
        // Looked up while the parent descriptor is still open, and just to word the failure:
        // O_NOFOLLOW has already refused the link.
        const bool link = next < 0 && fd >= 0 && ::fstatat(fd, part.c_str(), &info, AT_SYMLINK_NOFOLLOW) == 0 && S_ISLNK(info.st_mode);
        if (fd >= 0)
            ::close(fd);
        fd = next;
        if (fd < 0) {
            failures_[folder] = "cannot make directory " + ShownName(made.string()) + ": " +
                                   (link ? "it is a symbolic link, not followed beneath " + ShownName(base.string()) : std::strerror(problem));
            return "";
        }
    }
    descriptors_[folder] = fd;
    return "/proc/self/fd/" + std::to_string(fd) + "/" + path.filename().string();
}

// The first failure for a place stays; later ones are dropped by emplace. Failures() takes no
// lock, so read it when no thread can still add one.
void OutputFolders::Fail(const std::string &where, const std::string &failure)
{
    std::lock_guard<std::mutex> guard(lock_);
    failures_.emplace(where, failure);
}

}  // namespace emblem
