// The folders emblem convert writes into: each made when its first picture
// is about to be written, and what stopped a run's writing into one, said
// once for the run rather than once for every picture it kept out.
#pragma once

#include <map>
#include <mutex>
#include <set>
#include <string>

#include "tools/emblem/options.h"

namespace emblem {

class OutputFolders {
public:
    explicit OutputFolders(const ConvertOptions &options) : options_(options) {}
    ~OutputFolders();
    OutputFolders(const OutputFolders &) = delete;
    OutputFolders &operator=(const OutputFolders &) = delete;

    // The place the target is written through: its folder made when its
    // first picture is about to be written, the base as the user named it,
    // a mirrored folder beneath it one component at a time, never through
    // a link, and held open so that the file is made where that walk led.
    // Empty when the folder cannot be had.
    std::string PlaceOf(const std::string &file, const std::string &target);
    // A failure of the run's, once for where.
    void Fail(const std::string &where, const std::string &failure);
    // By where: an output directory that cannot be made or written into,
    // standard output failing.
    const std::map<std::string, std::string> &Failures() const { return failures_; }

private:
    const ConvertOptions &options_;
    std::mutex lock_;
    std::set<std::string> tried_;
    std::map<std::string, int> descriptors_;
    std::map<std::string, std::string> failures_;
};

}  // namespace emblem
