#include "tools/emblem/output.h"

#include "tools/emblem/process_start.h"
#include "tools/emblem/temporary_files.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <strings.h>
#include <filesystem>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>

namespace emblem {
namespace {

// A write to standard output failed, and was reported as the run's.
constinit std::atomic<bool> standardOutputFailed{false};

bool WriteAll(int fd, std::span<const uint8_t> bytes)
{
    size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        done += size_t(n);
    }
    return true;
}

std::string ErrorText(int error)
{
    return std::strerror(error ? error : EIO);
}

// So that a file's new name survives a power cut too.
bool SyncDirectory(const std::string &path)
{
    const int fd = ::open(DirectoryOf(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool synced = ::fsync(fd) == 0;
    const int error = errno;
    ::close(fd);
    errno = error;
    return synced;
}

// What a replaced file was, so that its replacement is the same to its
// owner: its mode, owner and group, and the file it was when it was opened.
struct Replaced {
    struct stat info;
};

// A new file beside path, renamed over it when whole; with sync, on disk
// before it is renamed. With was, the new file takes the old one's mode,
// owner and group (as far as the user may give them), and is renamed only
// if path is still that file.
OutputResult ReplaceFile(const std::string &path, std::span<const uint8_t> bytes, bool sync, const Replaced *was)
{
    std::string temporary;
    Temporary *slot = nullptr;
    const int fd = CreateTemporary(path, &temporary, &slot);
    if (fd < 0) {
        const int error = errno;
        // The folder's own failures (gone too) are the run's, said once.
        return {ErrorText(error), error == EACCES || error == EPERM || error == EROFS || error == ENOSPC ||
                                      error == EDQUOT || error == ENOENT || error == ENOTDIR};
    }

    bool written = true;
    int error = 0;
    if (was) {
        // Owner first: a change of owner clears the mode's special bits.
        if (::fchown(fd, was->info.st_uid, was->info.st_gid) != 0)
            (void)::fchown(fd, uid_t(-1), was->info.st_gid);
        written = ::fchmod(fd, was->info.st_mode & 0777) == 0;
    } else {
        written = ::fchmod(fd, 0666 & ~FileCreationMask()) == 0;
    }
    written = written && WriteAll(fd, bytes) && (!sync || ::fsync(fd) == 0);
    error = errno;
    if (::close(fd) != 0 && written) {
        written = false;
        error = errno;
    }
    bool replacedMeanwhile = false;
    if (written && was) {
        struct stat now;
        replacedMeanwhile =
            ::stat(path.c_str(), &now) != 0 || now.st_dev != was->info.st_dev || now.st_ino != was->info.st_ino;
        written = !replacedMeanwhile;
    }
    if (written && ::rename(temporary.c_str(), path.c_str()) != 0) {
        written = false;
        error = errno;
    }
    if (!written)
        ::unlink(temporary.c_str());
    Unregister(slot);
    if (written && sync && !SyncDirectory(path)) {
        written = false;
        error = errno;
    }
    if (replacedMeanwhile)
        return {"it was replaced by another file while it was written"};
    return {written ? "" : ErrorText(error)};
}

// A name that does not exist yet gets its file written unnamed and linked
// in whole: one change to the directory where a create and a rename are
// two, and a batch's threads take turns at each. No value where the file
// system or /proc cannot do it; the file is then made as a replacement.
std::optional<std::string> LinkNewFile(const std::string &path, std::span<const uint8_t> bytes, bool sync)
{
    const int fd = ::open(DirectoryOf(path).c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666);
    if (fd < 0)
        return std::nullopt;
    std::optional<std::string> result;
    if (!WriteAll(fd, bytes) || (sync && ::fsync(fd) != 0)) {
        result = ErrorText(errno);
    } else {
        char self[32];
        std::snprintf(self, sizeof self, "/proc/self/fd/%d", fd);
        if (::linkat(AT_FDCWD, self, AT_FDCWD, path.c_str(), AT_SYMLINK_FOLLOW) == 0)
            result = "";
        else if (errno == EEXIST)
            result = "it was made by another program while it was written";
    }
    if (::close(fd) != 0 && result && result->empty()) {
        // Named already, and perhaps not whole.
        result = ErrorText(errno);
        ::unlink(path.c_str());
    }
    if (result && result->empty() && sync && !SyncDirectory(path))
        result = ErrorText(errno);
    return result;
}

OutputResult NewFile(const std::string &path, std::span<const uint8_t> bytes, bool sync)
{
    if (std::optional<std::string> linked = LinkNewFile(path, bytes, sync))
        return {*linked};
    return ReplaceFile(path, bytes, sync, nullptr);
}

std::string WriteToDescriptor(int fd, std::span<const uint8_t> bytes)
{
    bool written = WriteAll(fd, bytes);
    int error = errno;
    if (::close(fd) != 0 && written) {
        written = false;
        error = errno;
    }
    return written ? "" : ErrorText(error);
}

// The descriptor a name such as /dev/stdout, /dev/fd/N or /proc/self/fd/N
// stands for, or -1.
int DescriptorNamed(const std::string &target)
{
    if (target == "/dev/stdout")
        return 1;
    if (target == "/dev/stderr")
        return 2;
    for (const char *prefix : {"/dev/fd/", "/proc/self/fd/"}) {
        const std::string start = prefix;
        if (target.rfind(start, 0) != 0 || target.size() == start.size())
            continue;
        int n = 0;
        for (size_t i = start.size(); i < target.size(); i++) {
            if (target[i] < '0' || target[i] > '9' || n > 100000)
                return -1;
            n = n * 10 + (target[i] - '0');
        }
        return n;
    }
    return -1;
}

// A name the command made up itself: never followed through a link. A link
// or regular file there is replaced by the picture's file.
OutputResult WriteMadeName(const std::string &target, std::span<const uint8_t> bytes, bool sync)
{
    struct stat info;
    if (::lstat(target.c_str(), &info) != 0) {
        if (errno != ENOENT)
            return {ErrorText(errno)};
        return NewFile(target, bytes, sync);
    }
    if (S_ISLNK(info.st_mode))
        return ReplaceFile(target, bytes, sync, nullptr);
    if (S_ISREG(info.st_mode)) {
        if (::faccessat(AT_FDCWD, target.c_str(), W_OK, AT_EACCESS) != 0)
            return {ErrorText(errno)};
        const Replaced was{info};
        return ReplaceFile(target, bytes, sync, &was);
    }
    if (S_ISDIR(info.st_mode))
        return {"it is a directory"};
    return {"it is neither a file nor a link"};
}

// The file a name's links lead to, named relative to where the name is, as
// the kernel walks them: no absolute path is made, so that a file deeper
// than PATH_MAX from the root is still replaced where it lies. Which file
// it is, the replacement checks against the one opened.
std::string LinkedFile(const std::string &target, std::error_code *error)
{
    std::filesystem::path at = target;
    for (int hops = 0; hops < 40; hops++) {
        if (!std::filesystem::is_symlink(at, *error))
            return *error ? "" : at.string();
        const std::filesystem::path link = std::filesystem::read_symlink(at, *error);
        if (*error)
            return "";
        at = link.is_absolute() ? link : at.parent_path() / link;
    }
    *error = std::make_error_code(std::errc::too_many_symbolic_link_levels);
    return "";
}

// A name the user gave: the kernel follows its links, so that its link
// protections apply as they do to cp and to the shell's redirections, and
// the file it reaches is what is written, replaced beside itself.
OutputResult WriteGivenName(const std::string &target, std::span<const uint8_t> bytes, bool sync)
{
    // /dev/stdout, /dev/fd/N, /proc/self/fd/N: the descriptor itself, as
    // the shell's >&N writes it, whatever it is open on (a pipe, a terminal,
    // a socket or a file).
    if (const int named = DescriptorNamed(target); named >= 0) {
        struct stat info;
        if (::fstat(named, &info) == 0 && !S_ISDIR(info.st_mode)) {
            const int fd = ::fcntl(named, F_DUPFD_CLOEXEC, 3);
            return {fd < 0 ? ErrorText(errno) : WriteToDescriptor(fd, bytes)};
        }
    }
    const int found = ::open(target.c_str(), O_PATH | O_CLOEXEC);
    if (found < 0) {
        const int error = errno;
        struct stat info;
        if (error == ENOENT && ::lstat(target.c_str(), &info) == 0 && S_ISLNK(info.st_mode))
            return {"not writing through dangling symlink"};
        if (error != ENOENT)
            return {ErrorText(error)};
        return NewFile(target, bytes, sync);
    }
    struct stat info;
    char self[32];
    std::snprintf(self, sizeof self, "/proc/self/fd/%d", found);
    OutputResult result;
    if (::fstat(found, &info) != 0) {
        result = {ErrorText(errno)};
    } else if (S_ISREG(info.st_mode)) {
        std::error_code error;
        const std::string resolved = LinkedFile(target, &error);
        if (error)
            result = {ErrorText(error.value())};
        else if (::faccessat(AT_FDCWD, self, W_OK, AT_EACCESS) != 0)
            result = {ErrorText(errno)};
        else {
            const Replaced was{info};
            result = ReplaceFile(resolved, bytes, sync, &was);
        }
    } else if (S_ISDIR(info.st_mode)) {
        result = {"it is a directory"};
    } else if (S_ISCHR(info.st_mode) || S_ISBLK(info.st_mode) || S_ISFIFO(info.st_mode)) {
        // Opened again through the descriptor the kernel's walk gave.
        const int fd = ::open(self, O_WRONLY | O_CLOEXEC | O_NOCTTY);
        result = {fd < 0 ? ErrorText(errno) : WriteToDescriptor(fd, bytes)};
    } else {
        result = {"it is neither a file, a device nor a FIFO"};
    }
    ::close(found);
    return result;
}

}  // namespace

OutputResult WriteOutput(const std::string &target, OutputName name, std::span<const uint8_t> bytes, bool sync)
{
    if (target == "-") {
        if (std::fwrite(bytes.data(), 1, bytes.size(), stdout) == bytes.size())
            return {};
        standardOutputFailed.store(true);
        return {ErrorText(errno), true};
    }
    return name == OutputName::Given ? WriteGivenName(target, bytes, sync) : WriteMadeName(target, bytes, sync);
}

namespace {

bool EndsIn(const std::string &name, const char *extension)
{
    const size_t length = std::strlen(extension);
    return name.size() > length && strcasecmp(name.c_str() + name.size() - length, extension) == 0;
}

}  // namespace

bool NamesAPicture(const std::string &name)
{
    for (const char *extension : {".png", ".jpg", ".jpeg", ".svg", ".gif", ".webp"})
        if (EndsIn(name, extension))
            return true;
    return false;
}

bool NamesAnIcon(const std::string &name)
{
    return EndsIn(name, ".icns");
}

bool IsOneOf(const std::string &name, const std::vector<std::string> &files)
{
    struct stat out, in;
    if (::stat(name.c_str(), &out) != 0)
        return false;
    for (const std::string &file : files)
        if ((file == "-" ? ::fstat(0, &in) : ::stat(file.c_str(), &in)) == 0 && in.st_dev == out.st_dev &&
            in.st_ino == out.st_ino)
            return true;
    return false;
}

std::string WithExtension(const std::string &name, const char *extension)
{
    return std::filesystem::path(name).replace_extension(extension).string();
}

bool CloseStandardOutput()
{
    const bool failed = std::fflush(stdout) != 0 || std::ferror(stdout);
    const int error = errno;
    if (std::fclose(stdout) != 0 || failed) {
        if (!standardOutputFailed.load())
            std::fprintf(stderr, "emblem: cannot write to standard output: %s\n", ErrorText(failed ? error : errno).c_str());
        return false;
    }
    return true;
}

}  // namespace emblem
