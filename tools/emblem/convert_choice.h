// What emblem convert writes of a file: the pictures the options choose,
// from what the file holds and what of it loads.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "tools/emblem/options.h"
#include "tools/emblem/picture_choice.h"

namespace emblem {

struct Choice {
    std::vector<ULONG> pictures;
    std::vector<std::string> slotNames;  // with --iconset, each picture's slot
    std::vector<ULONG> fallbacks;        // the default's: where it does not load, best first
    std::string failure;                 // nothing of what was asked is there
    std::vector<std::string> notes;      // said with -v, or always where something is left out
};

// kinds: the file's pictures by number; loadable: those of them that load;
// count: how many pictures the file has, none when it is damaged.
Choice ChoosePictures(const ConvertOptions &options, const std::string &file, const std::vector<PictureKind> &kinds,
                      const std::vector<PictureKind> &loadable, std::optional<ULONG> count);

}  // namespace emblem
