// Work spread over threads, each a task of its own with its own IoErr.
#pragma once

#include <algorithm>
#include <atomic>
#include <sched.h>
#include <cstddef>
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

// Calls work(i) for every i below count, in order of taking, on threads.
template <typename Work>
void InParallel(size_t count, size_t threads, const Work &work)
{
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
