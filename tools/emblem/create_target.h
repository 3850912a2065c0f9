// Where `emblem create` writes, worked out and checked before any input is
// decoded: -o FILE, -o DIR/ (DIR/NAME.icns after the one input), or
// App.icns beside App.iconset.
#pragma once

#include <string>

#include "tools/emblem/options.h"
#include "tools/emblem/output.h"

namespace emblem {

struct CreateTarget {
    std::string path;  // "-" for standard output
    OutputName name = OutputName::Given;  // Made: a name of the command's own, never followed through a link
    std::string madeFolder;  // the outermost folder -o DIR/ made, which a run that fails takes away again
};

// Takes away the folders of -o DIR/ that the run made, unless it kept them
// by writing its file: a run that fails leaves no folder behind.
class MadeFolders {
public:
    explicit MadeFolders(const CreateTarget &target) : target_(target) {}
    ~MadeFolders();
    MadeFolders(const MadeFolders &) = delete;
    MadeFolders &operator=(const MadeFolders &) = delete;
    void Keep() { kept_ = true; }

private:
    const CreateTarget &target_;
    bool kept_ = false;
};

// Empty, with the target set, or why it cannot be written, in one line.
std::string ChooseCreateTarget(const CreateOptions &options, CreateTarget *target);

// "cannot write PATH" or "cannot write to standard output".
std::string CannotWrite(const std::string &path);

}  // namespace emblem
