// Work spread over threads, each a task of its own with its own IoErr.
#pragma once

#include <algorithm>
#include <atomic>
#include <sched.h>
#include <cstddef>
#include <malloc.h>
#include <thread>
#include <vector>

namespace emblem {

// The processors this process may run on, asked once: one system call,
// where std::thread::hardware_concurrency reads files under /sys each time.
inline size_t Cores()
{
    static const size_t cores = [] {
        cpu_set_t set;
        CPU_ZERO(&set);
        return size_t(sched_getaffinity(0, sizeof set, &set) == 0 ? std::max(1, CPU_COUNT(&set)) : 1);
    }();
    return cores;
}

// How many threads a run uses: JOBS, or one per core when 0, never more
// than cores or pieces of work, which would only cost.
inline size_t ThreadsFor(unsigned jobs, size_t work)
{
    if (work <= 1)
        return 1;
    return std::max<size_t>(1, std::min({jobs ? size_t(jobs) : Cores(), Cores(), work}));
}

// Buffers of a picture's size come and go on every thread: kept in the
// heap once there are several threads, rather than mapped and unmapped each
// time, which makes the kernel stop every thread's processor to flush its
// address cache. A run on one thread leaves them to be mapped, so that what
// it holds at its peak is what it uses, not every hole it left behind.
inline void KeepHeapMemory()
{
    static const bool kept = [] {
        mallopt(M_MMAP_THRESHOLD, 64 << 20);
        mallopt(M_TRIM_THRESHOLD, 256 << 20);
        mallopt(M_TOP_PAD, 16 << 20);
        return true;
    }();
    (void)kept;
}

// Calls work(i) for every i below count, in order of taking, on threads.
template <typename Work>
void InParallel(size_t count, size_t threads, const Work &work)
{
    if (std::min(threads, count) > 1)
        KeepHeapMemory();
    std::atomic<size_t> next{0};
    auto worker = [&] {
        for (size_t i = next++; i < count; i = next++)
            work(i);
    };
    std::vector<std::thread> pool;
    for (size_t t = 1; t < std::min(threads, count); t++)
        pool.emplace_back(worker);
    worker();
    for (std::thread &thread : pool)
        thread.join();
}

}  // namespace emblem
