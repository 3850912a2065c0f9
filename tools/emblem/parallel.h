// Work spread over threads, each a task of its own with its own IoErr.
#pragma once

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <thread>
#include <vector>

namespace emblem {

// How many threads a run uses: JOBS, or one per core when 0, never more
// than cores or pieces of work, which would only cost.
inline size_t ThreadsFor(unsigned jobs, size_t work)
{
    const size_t cores = std::max(1u, std::thread::hardware_concurrency());
    return std::max<size_t>(1, std::min({jobs ? size_t(jobs) : cores, cores, work}));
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
