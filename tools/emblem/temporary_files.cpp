#include "tools/emblem/temporary_files.h"

#include <array>
#include <atomic>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdint>
#include <cstring>
#include <fcntl.h>
#include <pthread.h>
#include <sys/random.h>
#include <thread>
#include <unistd.h>

namespace emblem {
namespace {
enum : int { Free, Filling, Ready };
}  // namespace

// The temporary files being written, for the signal handler, which may
// run on any thread. A thread registers a name before it creates the file,
// with the three signals blocked on that thread, and counts itself as
// creating meanwhile; the handler first marks the run as dying, then waits
// until no thread is creating, so that no file exists that it does not
// know of when it removes them.
struct Temporary {
    std::atomic<int> state{Free};
    char path[PATH_MAX]{};
};

namespace {

// Zero from the start, in pages not touched until used.
constinit std::array<Temporary, 256> temporaries{};
constinit std::atomic<int> creating{0};
constinit std::atomic<bool> dying{false};
// Every signal whose default ends the process, but for the faults, after
// which nothing can be trusted to run.
const int Signals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGPIPE, SIGALRM, SIGUSR1,
                       SIGUSR2, SIGPROF, SIGVTALRM, SIGXCPU, SIGIO, SIGPWR};

Temporary *Register(const std::string &path)
{
    for (;;) {
        for (Temporary &slot : temporaries) {
            int expected = Free;
            if (!slot.state.compare_exchange_strong(expected, Filling))
                continue;
            std::memcpy(slot.path, path.c_str(), path.size() + 1);
            slot.state.store(Ready);
            return &slot;
        }
        // Every slot taken: one frees as soon as a write ends.
        std::this_thread::yield();
    }
}

void OnSignal(int signal)
{
    dying.store(true);
    while (creating.load() != 0) {
    }
    for (Temporary &slot : temporaries)
        if (slot.state.load() == Ready)
            ::unlink(slot.path);
    ::signal(signal, SIG_DFL);
    ::raise(signal);
}

// Registers path and creates it, the signals held off this thread
// meanwhile; -1 with errno when it cannot be created.
int CreateRegistered(const std::string &path, Temporary **slot)
{
    sigset_t held, before;
    sigemptyset(&held);
    for (int signal : Signals)
        sigaddset(&held, signal);
    pthread_sigmask(SIG_BLOCK, &held, &before);
    creating.fetch_add(1);
    if (dying.load()) {
        // The handler is removing the files; it ends the process.
        creating.fetch_sub(1);
        for (;;)
            ::pause();
    }
    *slot = Register(path);
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    const int error = errno;
    if (fd < 0)
        Unregister(*slot);
    creating.fetch_sub(1);
    pthread_sigmask(SIG_SETMASK, &before, nullptr);
    errno = error;
    return fd;
}

}  // namespace

std::filesystem::path DirectoryOf(const std::filesystem::path &path)
{
    return path.has_parent_path() ? path.parent_path() : std::filesystem::path(".");
}

void Unregister(Temporary *slot)
{
    slot->state.store(Free);
}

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
    const std::string stem = target.filename().string().substr(0, NAME_MAX - 8);
    for (int attempt = 0; attempt < 100; attempt++) {
        std::string hidden = "." + stem + ".";
        for (int i = 0; i < 6; i++)
            hidden += Letters[random() % (sizeof Letters - 1)];
        *name = (directory / hidden).string();
        if (name->size() >= PATH_MAX) {
            errno = ENAMETOOLONG;
            return -1;
        }
        const int fd = CreateRegistered(*name, slot);
        if (fd >= 0 || errno != EEXIST)
            return fd;
    }
    errno = EEXIST;
    return -1;
}

void RemoveTemporariesOnSignals()
{
    struct sigaction action = {};
    action.sa_handler = OnSignal;
    sigemptyset(&action.sa_mask);
    // Every thread's writes are held off while the handler runs.
    for (int signal : Signals)
        sigaddset(&action.sa_mask, signal);
    // One ignored when the run began (nohup's SIGHUP, a parent's SIGPIPE)
    // stays ignored.
    for (int signal : Signals) {
        struct sigaction before;
        if (sigaction(signal, nullptr, &before) == 0 && before.sa_handler != SIG_IGN)
            sigaction(signal, &action, nullptr);
    }
}

}  // namespace emblem
