// One line of progress on standard error, for a batch that runs long: shown
// only when standard error is a terminal, from the first second on, updated
// in place, and cleared when the batch ends.
#pragma once

#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

namespace emblem {

class ProgressLine {
public:
    // text: the line as it stands, asked for at each update.
    explicit ProgressLine(std::function<std::string()> text);
    ~ProgressLine();
    ProgressLine(const ProgressLine &) = delete;
    ProgressLine &operator=(const ProgressLine &) = delete;

private:
    std::function<std::string()> text_;
    std::mutex lock_;
    std::condition_variable stop_;
    bool stopping_ = false;
    std::thread thread_;
};

}  // namespace emblem
