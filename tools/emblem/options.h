// The command's options, read as getopt tools read them: "-p 3", "-p3",
// "--picture 3", "--picture=3"; "--" ends the options, "-" is a file; a
// repeated option keeps its last value.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "host/types.h"

namespace emblem {

// In pixels; with a scale of 2, in points of a picture drawn at twice the
// scale (16@2x: 16 x 16 points in 32 x 32 pixels).
struct Size {
    ULONG width, height;
    ULONG scale = 1;
};

struct ConvertOptions {
    std::optional<ULONG> picture;
    std::optional<Size> size;
    std::optional<std::string> type;  // an element type's four characters: the pictures of it
    bool largest = false;
    bool all = false;
    std::optional<std::string> out;
    unsigned jobs = 0;  // 0: one per core
    bool sync = false;
    bool smallest = false;  // the PNG encoder's smallest files rather than its fastest
    bool recompress = false;  // a PNG payload encoded again rather than written as it is
    bool numbered = false;  // STEM-N.png names, N the picture number, as before names said size
    bool keepPaths = false;  // each input's folder mirrored under the output directory
    bool verbose = false;    // names every file written
    bool quiet = false;      // failures alone
    std::optional<std::string> iconset;  // Apple's iconset layout in this directory
    bool iconsetBeside = false;  // as iconutil: FILE.iconset beside each FILE (or under -o DIR)
    bool help = false;
    std::vector<std::string> files;
};

struct InfoOptions {
    bool json = false;
    bool verbose = false;  // why each invalid picture is invalid
    bool check = false;    // every picture decoded, not its header alone
    unsigned jobs = 0;  // 0: one per core
    bool help = false;
    std::vector<std::string> files;
};

// The profiles by their EMBLEMPROFILE_ values, as --profile names them.
inline constexpr const char *ProfileNames[] = {"every", "modern", "legacy"};

struct CreateOptions {
    std::optional<std::string> out;
    ULONG profile = 0;  // an EMBLEMPROFILE_ value; "every"
    std::vector<std::string> dark;  // the dark family's inputs
    bool resize = false;  // each missing slot made from the nearest larger picture
    std::optional<std::string> from;  // every slot made from this one picture
    bool upscale = false;
    bool smallest = false;
    bool toc = true;
    bool verbose = false;
    bool quiet = false;  // failures alone
    bool help = false;
    std::vector<std::string> inputs;
};

// Whether the run writes names of its own into a directory (OUT, the
// iconset's, or the current one), rather than the one file OUT.
bool IntoDirectory(const ConvertOptions &options);

// Empty when the arguments make sense, else what is wrong with them.
std::string ParseConvertOptions(const std::vector<std::string> &args, ConvertOptions *options);
std::string ParseInfoOptions(const std::vector<std::string> &args, InfoOptions *options);
std::string ParseCreateOptions(const std::vector<std::string> &args, CreateOptions *options);
// The output create writes by default: App.icns beside App.iconset, as
// iconutil does (and beside an Xcode App.appiconset); none for other inputs.
std::optional<std::string> DefaultCreateOutput(const CreateOptions &options);

}  // namespace emblem
