#include "tools/emblem/picture_folder.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <filesystem>
#include <strings.h>

#include <nlohmann/json.hpp>

#include "tools/emblem/messages.h"
#include "tools/emblem/whole_file.h"

namespace emblem {
namespace {

const char CatalogueList[] = "Contents.json";
// No icon maker writes a longer list; a larger file is no catalogue's.
const size_t LargestList = 1 << 20;

using Points = std::pair<uint32_t, uint32_t>;

bool EndsWithPng(const std::string &name)
{
    return name.size() > 4 && strcasecmp(name.c_str() + name.size() - 4, ".png") == 0;
}

// icon_WxH.png or icon_WxH@2x.png: the size in points, or nothing.
std::optional<Points> IconsetSize(const std::string &name)
{
    unsigned long width = 0, height = 0;
    int used = 0;
    if (name.compare(0, 5, "icon_") != 0 || name.size() < 6 || !std::isdigit(static_cast<unsigned char>(name[5])) ||
        std::sscanf(name.c_str(), "icon_%5lux%5lu%n", &width, &height, &used) != 2 || width == 0 || height == 0)
        return std::nullopt;
    const std::string rest = name.substr(size_t(used));
    const std::string digits = name.substr(5, size_t(used) - 5);
    if (digits.find_first_not_of("0123456789x") != std::string::npos || (rest != ".png" && rest != "@2x.png"))
        return std::nullopt;
    return Points{uint32_t(width), uint32_t(height)};
}

// For a name an iconset was surely meant to hold (Icon_32x32.png,
// icon_16x16@1x.png, icon_32x32@3x.png), what to do about it; else empty.
std::string NearMiss(const std::string &name)
{
    std::string lower = name;
    std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    if (const size_t one = lower.find("@1x.png"); one != std::string::npos && one + 7 == lower.size())
        lower.erase(one, 3);
    if (IconsetSize(lower))
        return "not read; name it " + ShownName(lower);
    unsigned long width = 0, height = 0, scale = 0;
    int used = 0;
    if (std::sscanf(lower.c_str(), "icon_%5lux%5lu@%2lux.png%n", &width, &height, &scale, &used) == 3 &&
        size_t(used) == lower.size() && scale > 2)
        return "not read: an iconset holds @1x and @2x alone";
    return "";
}

// "16x16" and "2x", as Xcode writes them, into points and a scale.
bool CatalogueSize(const nlohmann::json &image, Points *points, uint32_t *scale)
{
    const auto size = image.find("size");
    const auto factor = image.find("scale");
    if (size == image.end() || !size->is_string() || factor == image.end() || !factor->is_string())
        return false;
    unsigned long width = 0, height = 0;
    int used = 0;
    const std::string text = size->get<std::string>();
    if (std::sscanf(text.c_str(), "%5lux%5lu%n", &width, &height, &used) != 2 || size_t(used) != text.size() || !width || !height)
        return false;
    const std::string times = factor->get<std::string>();
    if (times != "1x" && times != "2x")
        return false;
    *points = {uint32_t(width), uint32_t(height)};
    *scale = times == "2x" ? 2 : 1;
    return true;
}

std::string ListCatalogue(const std::filesystem::path &folder, FolderListing *listing)
{
    const std::filesystem::path file = folder / CatalogueList;
    const std::string shown = ShownName(file.string());
    std::vector<uint8_t> text;
    struct stat info;
    if (const std::string wrong = ReadWholeFile(file.string(), LargestList, "larger than any Contents.json (1 MiB)", &text, &info);
        !wrong.empty())
        return shown + ": " + wrong;
    nlohmann::json list;
    try {
        list = nlohmann::json::parse(text);
    } catch (const nlohmann::json::parse_error &error) {
        return shown + ": not JSON (at byte " + std::to_string(error.byte) + ")";
    }
    const auto images = list.is_object() ? list.find("images") : list.end();
    if (images == list.end() || !images->is_array())
        return shown + ": no \"images\" list in it";
    listing->layout = FolderListing::Layout::AssetCatalogue;
    size_t number = 0;
    for (const nlohmann::json &image : *images) {
        number++;
        if (!image.is_object())
            return shown + ": image " + std::to_string(number) + " is not an object";
        const auto filename = image.find("filename");
        if (filename == image.end())
            continue;  // a slot the catalogue leaves empty
        const auto idiom = image.find("idiom"), platform = image.find("platform");
        const bool mac = idiom != image.end() && (*idiom == "mac" || (*idiom == "universal" && platform != image.end() && *platform == "macos"));
        if (!filename->is_string())
            return shown + ": image " + std::to_string(number) + "'s filename is not a name";
        const std::string name = filename->get<std::string>();
        if (!mac) {
            listing->verboseNotes.push_back(ShownName((folder / name).string()) + ": passed over: not for the mac idiom");
            continue;
        }
        // The list names files of its own folder, and nothing beyond it.
        if (name.empty() || name == "." || name == ".." || name.find('/') != std::string::npos)
            return shown + ": " + ShownName(name) + " is not a file of the folder";
        Points points;
        uint32_t scale = 1;
        if (!CatalogueSize(image, &points, &scale))
            return shown + ": image " + std::to_string(number) + " has no size as 16x16 and scale as 1x or 2x";
        const std::string path = (folder / name).string();
        const auto same = std::find_if(listing->pictures.begin(), listing->pictures.end(),
                                       [&](const FolderPicture &p) { return p.path == path; });
        // Xcode lists one file for 16x16@2x and 32x32: read once, it fills both.
        if (same != listing->pictures.end()) {
            if (same->said != Points{points.first * scale, points.second * scale})
                return shown + ": " + ShownName(name) + " is listed at two pixel sizes";
            continue;
        }
        listing->pictures.push_back({path, scale, Points{points.first * scale, points.second * scale}});
    }
    if (listing->pictures.empty())
        return ShownName(folder.string()) + ": its Contents.json lists no mac picture";
    return "";
}

}  // namespace

uint32_t ScaleOfName(const std::string &path)
{
    const std::string name = std::filesystem::path(path).filename().string();
    return name.size() > 7 && name.compare(name.size() - 7, 7, "@2x.png") == 0 ? 2 : 1;
}

std::string ListFolder(const std::string &folder, FolderListing *listing)
{
    std::vector<std::filesystem::path> entries;
    std::error_code error;
    for (const auto &entry : std::filesystem::directory_iterator(folder, error))
        entries.push_back(entry.path());
    if (error)
        return ShownName(folder) + ": " + error.message();
    std::sort(entries.begin(), entries.end());
    const std::filesystem::path named = std::filesystem::path(folder).lexically_normal();
    const bool iconsetNamed = named.extension() == ".iconset" || named.parent_path().extension() == ".iconset";
    const bool listed = std::any_of(entries.begin(), entries.end(), [](const auto &e) { return e.filename() == CatalogueList; });
    if (listed && !iconsetNamed)
        return ListCatalogue(folder, listing);

    std::vector<std::filesystem::path> pngs;
    for (const std::filesystem::path &entry : entries) {
        const std::string name = entry.filename().string();
        if (name[0] == '.')
            continue;
        if (std::filesystem::is_directory(entry, error) || !EndsWithPng(name)) {
            listing->verboseNotes.push_back(ShownName(entry.string()) + ": passed over: no picture of an iconset");
            continue;
        }
        pngs.push_back(entry);
    }
    const bool iconset = std::any_of(pngs.begin(), pngs.end(), [](const auto &p) { return IconsetSize(p.filename().string()).has_value(); });
    listing->layout = iconset ? FolderListing::Layout::Iconset : FolderListing::Layout::AnyPngs;
    for (const std::filesystem::path &png : pngs) {
        const std::string name = png.filename().string();
        const uint32_t scale = ScaleOfName(name);
        if (!iconset) {
            listing->pictures.push_back({png.string(), scale, std::nullopt});
            continue;
        }
        if (const auto points = IconsetSize(name)) {
            listing->pictures.push_back({png.string(), scale, Points{points->first * scale, points->second * scale}});
            continue;
        }
        const std::string miss = NearMiss(name);
        if (miss.empty())
            listing->verboseNotes.push_back(ShownName(png.string()) + ": passed over: no picture of an iconset");
        else
            listing->notes.push_back(ShownName(png.string()) + ": " + miss);
    }
    if (listing->pictures.empty())
        return ShownName(folder) + (iconsetNamed ? ": an empty iconset: no icon_WxH.png in it" : ": no PNG file in it");
    return "";
}

}  // namespace emblem
