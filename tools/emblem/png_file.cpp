/*
 * Encodes RGBA pixels as a PNG in memory, then puts it at its path so that a reader there finds
 * the earlier file or the whole new one. WritePng calls Encode first, so a picture that cannot be
 * encoded never touches the disk. WriteAll then fills a hidden temporary file, which is synced,
 * closed and renamed over the target; a failure after it is made removes it.
 */
#include "tools/emblem/png_file.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <spng.h>
#include <sys/stat.h>
#include <unistd.h>

namespace emblem {
namespace {

// Read before main, while the process has one thread: umask can only be
// read by setting it.
const mode_t FileMode = [] {
    const mode_t mask = ::umask(0);
    ::umask(mask);
    // mkstemp makes files with mode 0600, so WritePng sets this one instead: a umask of 022 gives
    // 0644, one of 077 gives 0600.
    return mode_t(0644 & ~mask);
}();

std::string Encode(uint32_t width, uint32_t height, const std::vector<uint8_t> &rgba, std::vector<uint8_t> *png)
{
    spng_ctx *ctx = spng_ctx_new(SPNG_CTX_ENCODER);
    if (!ctx)
        return "out of memory";
    spng_set_option(ctx, SPNG_ENCODE_TO_BUFFER, 1);
    spng_ihdr ihdr = {};
    ihdr.width = width;
    ihdr.height = height;
    ihdr.bit_depth = 8;
    ihdr.color_type = SPNG_COLOR_TYPE_TRUECOLOR_ALPHA;
    int result = spng_set_ihdr(ctx, &ihdr);
    if (!result)
        result = spng_encode_image(ctx, rgba.data(), rgba.size(), SPNG_FMT_PNG, SPNG_ENCODE_FINALIZE);
    if (result) {
        spng_ctx_free(ctx);
        return spng_strerror(result);
    }
    size_t size = 0;
    // Fetching the buffer hands it to this function: it outlives the context and is freed below.
    void *buffer = spng_get_png_buffer(ctx, &size, &result);
    spng_ctx_free(ctx);
    if (!buffer)
        return spng_strerror(result);
    png->assign(static_cast<uint8_t *>(buffer), static_cast<uint8_t *>(buffer) + size);
    std::free(buffer);
    return "";
}

bool WriteAll(int fd, const std::vector<uint8_t> &bytes)
{
    size_t done = 0;
    while (done < bytes.size()) {
        ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        done += size_t(n);
    }
    return true;
}

}  // namespace

std::string WritePng(const std::string &path, uint32_t width, uint32_t height, const std::vector<uint8_t> &rgba)
{
    std::vector<uint8_t> png;
    std::string failure = Encode(width, height, rgba, &png);
    if (!failure.empty())
        return failure;

    const std::filesystem::path target(path);
    // rename works only within one file system, hence the target's own folder.
    const std::filesystem::path directory = target.has_parent_path() ? target.parent_path() : std::filesystem::path(".");
    std::string hidden = ".";
    hidden += target.filename().string();
    hidden += ".XXXXXX";
    std::string temporary = (directory / hidden).string();
    const int fd = ::mkstemp(temporary.data());
    if (fd < 0)
        return std::strerror(errno);
    ::fchmod(fd, FileMode);
    bool written = WriteAll(fd, png) && ::fsync(fd) == 0;
    // Kept now, since close can change errno.
    const int writeError = errno;
    written = ::close(fd) == 0 && written;
    if (!written || ::rename(temporary.c_str(), path.c_str()) != 0) {
        const int error = written ? errno : writeError;
        ::unlink(temporary.c_str());
        // A write that takes 0 bytes need not set errno, and code 0 would read as success.
        return std::strerror(error ? error : EIO);
    }
    return "";
}

}  // namespace emblem
