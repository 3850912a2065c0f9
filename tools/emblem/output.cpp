#include "tools/emblem/output.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <optional>
#include <spng.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

namespace emblem {
namespace {

// The temporary files being written, for the signal handler, which may
// run on any thread: a name is whole before its slot is marked ready, and
// marked before the file is created, so no file exists that the handler
// does not know of.
enum : int { Free, Filling, Ready };
struct Temporary {
    std::atomic<int> state{Free};
    char path[PATH_MAX]{};
};
// Zero from the start, in pages not touched until used.
constinit std::array<Temporary, 256> temporaries{};

Temporary *Register(const std::string &path)
{
    if (path.size() >= PATH_MAX)
        return nullptr;
    for (Temporary &slot : temporaries) {
        int expected = Free;
        if (!slot.state.compare_exchange_strong(expected, Filling))
            continue;
        std::memcpy(slot.path, path.c_str(), path.size() + 1);
        slot.state.store(Ready);
        return &slot;
    }
    return nullptr;
}

void Unregister(Temporary *slot)
{
    if (slot)
        slot->state.store(Free);
}

void OnSignal(int signal)
{
    for (Temporary &slot : temporaries)
        if (slot.state.load() == Ready)
            ::unlink(slot.path);
    ::signal(signal, SIG_DFL);
    ::raise(signal);
}

std::filesystem::path DirectoryOf(const std::filesystem::path &path)
{
    return path.has_parent_path() ? path.parent_path() : std::filesystem::path(".");
}

// A new file of a name no one else has: .NAME.XXXXXX beside the target.
int CreateTemporary(const std::filesystem::path &target, std::string *name, Temporary **slot)
{
    // Seeded from the kernel once per thread; std::random_device and the
    // Mersenne twister's set-up cost more than a small icon's conversion.
    thread_local uint64_t state = [] {
        uint64_t seed = 0;
        if (::getrandom(&seed, sizeof seed, 0) != sizeof seed)
            seed = uint64_t(::getpid()) ^ uint64_t(reinterpret_cast<uintptr_t>(&seed));
        return seed;
    }();
    auto random = [] {  // splitmix64
        uint64_t z = (state += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    };
    static const char Letters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    const std::filesystem::path directory = DirectoryOf(target);
    for (int attempt = 0; attempt < 100; attempt++) {
        std::string hidden = ".";
        hidden += target.filename().string();
        hidden += '.';
        for (int i = 0; i < 6; i++)
            hidden += Letters[random() % (sizeof Letters - 1)];
        *name = (directory / hidden).string();
        *slot = Register(*name);
        const int fd = ::open(name->c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
        if (fd >= 0)
            return fd;
        const int error = errno;
        Unregister(*slot);
        if (error != EEXIST) {
            errno = error;
            return -1;
        }
    }
    errno = EEXIST;
    return -1;
}

bool WriteAll(int fd, const std::vector<uint8_t> &bytes)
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
void SyncDirectory(const std::string &path)
{
    const int fd = ::open(DirectoryOf(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

// A new file beside path, renamed over it when whole; with sync, on disk
// before it is renamed.
std::string ReplaceFile(const std::string &path, const std::vector<uint8_t> &bytes, bool sync)
{
    std::string temporary;
    Temporary *slot = nullptr;
    const int fd = CreateTemporary(path, &temporary, &slot);
    if (fd < 0)
        return ErrorText(errno);

    bool written = WriteAll(fd, bytes) && (!sync || ::fsync(fd) == 0);
    int error = errno;
    if (::close(fd) != 0 && written) {
        written = false;
        error = errno;
    }
    if (written && ::rename(temporary.c_str(), path.c_str()) != 0) {
        written = false;
        error = errno;
    }
    if (!written)
        ::unlink(temporary.c_str());
    Unregister(slot);
    if (written && sync)
        SyncDirectory(path);
    return written ? "" : ErrorText(error);
}

// A name that does not exist yet gets its file written unnamed and linked
// in whole: one change to the directory where a create and a rename are
// two, and a batch's threads take turns at each. No value where the file
// system or /proc cannot do it; the file is then made as a replacement.
std::optional<std::string> LinkNewFile(const std::string &path, const std::vector<uint8_t> &bytes, bool sync)
{
    const int fd = ::open(DirectoryOf(path).c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0644);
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
    }
    if (::close(fd) != 0 && result && result->empty()) {
        // Named already, and perhaps not whole.
        result = ErrorText(errno);
        ::unlink(path.c_str());
    }
    if (result && result->empty() && sync)
        SyncDirectory(path);
    return result;
}

std::string WriteInto(const std::string &path, const std::vector<uint8_t> &bytes)
{
    const int fd = ::open(path.c_str(), O_WRONLY | O_CLOEXEC | O_NOCTTY);
    if (fd < 0)
        return ErrorText(errno);
    bool written = WriteAll(fd, bytes);
    int error = errno;
    if (::close(fd) != 0 && written) {
        written = false;
        error = errno;
    }
    return written ? "" : ErrorText(error);
}

// Where a chain of symbolic links ends, whether or not that exists.
bool FollowLinks(std::string *path)
{
    for (int hops = 0; hops < 40; hops++) {
        struct stat info;
        if (::lstat(path->c_str(), &info) != 0 || !S_ISLNK(info.st_mode))
            return true;
        std::error_code error;
        const std::filesystem::path link(*path), to = std::filesystem::read_symlink(link, error);
        if (error)
            return false;
        *path = (to.is_absolute() ? to : link.parent_path() / to).string();
    }
    errno = ELOOP;
    return false;
}

}  // namespace

std::vector<uint8_t> EncodePng(uint32_t width, uint32_t height, const std::vector<uint8_t> &rgba, bool smallest,
                               std::string *failure)
{
    std::vector<uint8_t> png;
    spng_ctx *ctx = spng_ctx_new(SPNG_CTX_ENCODER);
    if (!ctx) {
        *failure = "out of memory";
        return png;
    }
    spng_set_option(ctx, SPNG_ENCODE_TO_BUFFER, 1);
    // Rows filtered "up" at zlib's fastest level take a fifth of the time of
    // libspng's default for files 10 to 50 % larger; the smallest files try
    // every filter at zlib's best, several times slower than the default.
    spng_set_option(ctx, SPNG_IMG_COMPRESSION_LEVEL, smallest ? 9 : 1);
    spng_set_option(ctx, SPNG_FILTER_CHOICE, smallest ? SPNG_FILTER_CHOICE_ALL : SPNG_FILTER_CHOICE_UP);
    // zlib's window no larger than the picture: a 16 x 16 icon would
    // otherwise spend its time clearing half a megabyte of tables.
    int windowBits = 9;
    while (windowBits < 15 && (size_t(1) << windowBits) < rgba.size() + height)
        windowBits++;
    spng_set_option(ctx, SPNG_IMG_WINDOW_BITS, windowBits);
    spng_set_option(ctx, SPNG_IMG_MEM_LEVEL, std::max(1, windowBits - 7));
    spng_ihdr ihdr = {};
    ihdr.width = width;
    ihdr.height = height;
    ihdr.bit_depth = 8;
    ihdr.color_type = SPNG_COLOR_TYPE_TRUECOLOR_ALPHA;
    int result = spng_set_ihdr(ctx, &ihdr);
    if (!result)
        result = spng_encode_image(ctx, rgba.data(), rgba.size(), SPNG_FMT_PNG, SPNG_ENCODE_FINALIZE);
    size_t size = 0;
    void *buffer = result ? nullptr : spng_get_png_buffer(ctx, &size, &result);
    spng_ctx_free(ctx);
    if (!buffer) {
        *failure = spng_strerror(result);
        return png;
    }
    png.assign(static_cast<uint8_t *>(buffer), static_cast<uint8_t *>(buffer) + size);
    std::free(buffer);
    return png;
}

std::string WriteOutput(const std::string &target, const std::vector<uint8_t> &bytes, bool sync)
{
    if (target == "-")
        return std::fwrite(bytes.data(), 1, bytes.size(), stdout) == bytes.size() ? "" : ErrorText(errno);
    std::string path = target;
    if (!FollowLinks(&path))
        return ErrorText(errno);
    struct stat info;
    if (::stat(path.c_str(), &info) != 0) {
        if (errno != ENOENT)
            return ErrorText(errno);
        if (std::optional<std::string> linked = LinkNewFile(path, bytes, sync))
            return *linked;
        return ReplaceFile(path, bytes, sync);
    }
    if (S_ISREG(info.st_mode))
        return ReplaceFile(path, bytes, sync);
    if (S_ISDIR(info.st_mode))
        return "it is a directory";
    if (S_ISCHR(info.st_mode) || S_ISBLK(info.st_mode) || S_ISFIFO(info.st_mode))
        return WriteInto(path, bytes);
    return "it is neither a file, a device nor a FIFO";
}

void RemoveTemporariesOnSignals()
{
    struct sigaction action = {};
    action.sa_handler = OnSignal;
    sigemptyset(&action.sa_mask);
    for (int signal : {SIGINT, SIGTERM, SIGHUP})
        sigaction(signal, &action, nullptr);
}

bool CloseStandardOutput()
{
    const bool failed = std::fflush(stdout) != 0 || std::ferror(stdout);
    const int error = errno;
    if (std::fclose(stdout) != 0 || failed) {
        std::fprintf(stderr, "emblem: cannot write to standard output: %s\n", ErrorText(failed ? error : errno).c_str());
        return false;
    }
    return true;
}

}  // namespace emblem
