#include "tools/emblem/process_start.h"

#include <csignal>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace emblem {
namespace {

mode_t mask = 022;

}  // namespace

void StartProcess()
{
    for (int fd = 0; fd <= 2; fd++) {
        if (::fcntl(fd, F_GETFD) != -1)
            continue;
        // The lowest free number is this one; opened for the other
        // direction, so that using it fails with EBADF.
        ::open("/dev/null", fd == 0 ? O_WRONLY : O_RDONLY);
    }
    ::signal(SIGXFSZ, SIG_IGN);
    mask = ::umask(0);
    ::umask(mask);
}

mode_t FileCreationMask()
{
    return mask;
}

}  // namespace emblem
