// Which PNG files of a folder `emblem create` takes, and what each is
// meant to be: an iconset's by their names (icon_16x16@2x.png), an Xcode
// asset catalogue's (AppIcon.appiconset) by the list in its Contents.json,
// and any other folder's (icon-gen's 16.png ... 1024.png) by their pixels.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace emblem {

struct FolderPicture {
    std::string path;
    uint32_t scale = 1;
    // The pixels its name or the list says it holds; none when taken by
    // its pixels.
    std::optional<std::pair<uint32_t, uint32_t>> said;
};

struct FolderListing {
    enum class Layout { Iconset, AssetCatalogue, AnyPngs } layout = Layout::Iconset;
    std::vector<FolderPicture> pictures;
    std::vector<std::string> notes;         // names that look meant for an iconset but are none, said always
    std::vector<std::string> verboseNotes;  // what else the folder holds, said with -v
};

// NAME@2x.png, and iconutil's names: at twice the scale.
uint32_t ScaleOfName(const std::string &path);

// Empty, or what is wrong with the folder, in one line.
std::string ListFolder(const std::string &folder, FolderListing *listing);

}  // namespace emblem
