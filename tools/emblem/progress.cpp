/*
 * Runs a thread that redraws one status line until the object is destroyed; the wait on stop_ is
 * both its timer and its stop signal.
 */
#include "tools/emblem/progress.h"

#include <chrono>
#include <cstdio>
#include <unistd.h>

namespace emblem {

ProgressLine::ProgressLine(std::function<std::string()> text) : text_(std::move(text))
{
    if (!::isatty(2))
        return;
    thread_ = std::thread([this] {
        std::unique_lock<std::mutex> guard(lock_);
        // A batch done within a second says nothing.
        if (stop_.wait_for(guard, std::chrono::seconds(1), [this] { return stopping_; }))
            return;
        do {
            std::fprintf(stderr, "\r%s\033[K", text_().c_str());
            std::fflush(stderr);
        } while (!stop_.wait_for(guard, std::chrono::milliseconds(250), [this] { return stopping_; }));
        std::fputs("\r\033[K", stderr);
        std::fflush(stderr);
    });
}

ProgressLine::~ProgressLine()
{
    {
        // Set under the lock, so that the change cannot fall between the thread's test of
        // stopping_ and its wait, where the wake-up would be lost.
        std::lock_guard<std::mutex> guard(lock_);
        stopping_ = true;
    }
    stop_.notify_all();
    if (thread_.joinable())
        thread_.join();
}

}  // namespace emblem
