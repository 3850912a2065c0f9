/*
 * Turns a run's options into the picture numbers to write for one file, along with any notes or
 * failure to be said about it. ChoosePictures tries the options in a fixed order: iconset, size,
 * type, all, picture number, then the default; the first one set decides. It prints and writes
 * nothing itself, but hands everything back in a Choice. The helpers before it word what the file
 * does hold, for when a size or type asked for is not there.
 */
#include "tools/emblem/convert_choice.h"

#include <algorithm>
#include <set>
#include <tuple>

#include "tools/emblem/session.h"

namespace emblem {
namespace {

// What a file holds, on lines of their own that fit 80 columns once said:
// "FILE: it holds A, B, ...", then "FILE:   C, D, ...".
std::string HeldList(const std::string &file, const std::string &list)
{
    const std::string name = ShownName(file) + ": ";
    std::string lines, line = name + "it holds";
    for (size_t at = 0; at < list.size();) {
        // The last item has no ", " after it: find gives npos, the clamp makes end the list's
        // size, and at then steps past it, which ends the loop.
        const size_t end = std::min(list.find(", ", at), list.size());
        const std::string item = list.substr(at, end - at) + (end < list.size() ? "," : "");
        // A line holding just the name and its indent is not broken again, so an item too long for
        // the width goes on it whole instead of leaving a bare line behind.
        if (line.size() + 1 + item.size() > 72 && line.size() > name.size() + 2) {
            lines += "\n" + line;
            line = name + " ";
        }
        line += " " + item;
        at = end + 2;
    }
    return lines + "\n" + line;
}

std::string SizeText(Size size)
{
    return std::to_string(size.width) + " x " + std::to_string(size.height) + (size.scale == 2 ? " @2x" : "");
}

// The sizes the pictures are of, as --size takes them: 16, 100x10, 16@2x.
std::string SizesOf(const std::vector<PictureKind> &kinds)
{
    // The set drops repeats and sorts by scale first, so plain sizes come before @2x ones. 32 x 32
    // pixels at scale 2 are kept as (2, 16, 16) and said as 16@2x. A scale of 0 counts as 1, which
    // keeps the division defined.
    std::set<std::tuple<ULONG, ULONG, ULONG>> sizes;
    for (const PictureKind &kind : kinds) {
        const ULONG scale = kind.scale ? kind.scale : 1;
        sizes.emplace(scale, kind.width / scale, kind.height / scale);
    }
    std::string text;
    for (const auto &[scale, width, height] : sizes) {
        text += text.empty() ? "" : ", ";
        text += width == height ? std::to_string(width) : std::to_string(width) + "x" + std::to_string(height);
        text += scale == 2 ? "@2x" : "";
    }
    return text;
}

}  // namespace

// An empty failure does not mean that a picture was chosen: without a count, or with nothing
// loadable for the default, both pictures and failure can come back empty.
Choice ChoosePictures(const ConvertOptions &options, const std::string &file, const std::vector<PictureKind> &kinds,
                      const std::vector<PictureKind> &loadable, std::optional<ULONG> count)
{
    const ULONG wanted = options.picture.value_or(0);
    Choice choice;
    std::vector<ULONG> &chosen = choice.pictures;
    if (options.iconset || options.iconsetBeside) {
        std::vector<std::string> missing;
        // pictures and slotNames grow together, so one index serves both.
        for (const Slot &slot : IconsetSlots(loadable, &missing)) {
            chosen.push_back(slot.picture);
            choice.slotNames.push_back(slot.name);
        }
        for (const std::string &name : missing)
            if (options.verbose)
                choice.notes.push_back(ShownName(file) + ": no picture for " + name);
        // An iconset holds one icon; the dark one is not lost without a word.
        if (std::any_of(loadable.begin(), loadable.end(), [](const PictureKind &kind) { return kind.family == "dark"; }))
            choice.notes.push_back(ShownName(file) + ": its dark family left out of the iconset (--all writes it)");
    } else if (options.size) {
        // With --size or --type, --all never reaches its own branch below; it changes how these
        // two choose.
        chosen = PicturesOfSize(loadable, *options.size, !options.all);
        if (chosen.empty() && count)
            choice.failure = Failure(file, std::nullopt, {LONG(DTERROR_NOT_AVAILABLE), "no picture of " + SizeText(*options.size)}) +
                             HeldList(file, "--size " + SizesOf(kinds));
    } else if (options.type) {
        // The file's own first, then a nested family's; with --all, every one.
        for (const PictureKind &kind : loadable)
            if (kind.type == *options.type && (options.all || chosen.empty()))
                chosen.push_back(kind.picture);
        // Listed from kinds, not loadable: a type whose pictures do not load is still named as
        // held.
        std::set<std::string> types;
        for (const PictureKind &kind : kinds)
            types.insert(kind.type);
        std::string held;
        for (const std::string &type : types)
            held += (held.empty() ? "" : ", ") + type;
        const std::string asked = options.type->substr(0, options.type->find_last_not_of(' ') + 1);
        if (chosen.empty() && count)
            choice.failure = Failure(file, std::nullopt, {LONG(DTERROR_NOT_AVAILABLE), "no picture of type " + asked}) +
                             HeldList(file, held);
    } else if (options.all) {
        for (const PictureKind &kind : kinds)
            chosen.push_back(kind.picture);
    } else if (options.picture) {
        if (wanted < kinds.size())
            chosen.push_back(wanted);
        else if (count) {
            const std::string range = *count == 1 ? "picture 0 only" : "pictures 0\u2013" + std::to_string(*count - 1);
            choice.failure = Failure(file, wanted, {LONG(DTERROR_NOT_AVAILABLE), "the file holds " + range});
        }
    } else {
        std::vector<ULONG> order = LargestFirst(loadable);
        if (!order.empty())
            chosen.push_back(order.front());
        // Only the default gives way; --largest asks for that picture.
        if (!options.largest && !order.empty())
            choice.fallbacks.assign(order.begin() + 1, order.end());
    }
    return choice;
}

}  // namespace emblem
