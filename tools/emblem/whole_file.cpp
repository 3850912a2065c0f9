#include "tools/emblem/whole_file.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace emblem {

std::string ReadWholeFile(const std::string &path, size_t largest, const std::string &tooLarge,
                          std::vector<uint8_t> *bytes, struct stat *info)
{
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0)
        return std::strerror(errno);
    std::string problem;
    if (::fstat(fd, info) != 0 || S_ISDIR(info->st_mode))
        problem = std::strerror(EISDIR);
    else if (!S_ISREG(info->st_mode))
        problem = "not a regular file";
    else if (size_t(info->st_size) > largest)
        problem = tooLarge;
    if (problem.empty()) {
        bytes->resize(size_t(info->st_size));
        size_t done = 0;
        while (done < bytes->size()) {
            const ssize_t got = ::read(fd, bytes->data() + done, bytes->size() - done);
            if (got < 0 && errno == EINTR)
                continue;
            if (got <= 0) {
                problem = got < 0 ? std::strerror(errno) : "it shrank while being read";
                break;
            }
            done += size_t(got);
        }
    }
    ::close(fd);
    return problem;
}

}  // namespace emblem
