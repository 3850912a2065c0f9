// Where emblem convert writes: the names it makes up and their folders,
// and the checks made of them before anything is written.
#pragma once

#include <filesystem>
#include <string>
#include <unordered_map>
#include <vector>

#include "tools/emblem/options.h"
#include "tools/emblem/picture_choice.h"

namespace emblem {

// Output names come from the input's name without its extension;
// standard input is "stdin".
std::string Stem(const std::string &path);
// Where a run's made-up names go: the iconset's directory, OUT as a
// directory, or the current one.
std::filesystem::path BaseFolder(const ConvertOptions &options);
// With --keep-paths, the input's own folder as it is mirrored under the
// base: its root and every ".." dropped, as tar drops them, so that it
// stays beneath; dropped says whether any was.
std::filesystem::path MirroredFolder(const ConvertOptions &options, const std::string &file, bool *dropped = nullptr);
// Where a file's made-up names go; with --iconset FILE.icns, its
// STEM.iconset beside it, or under -o DIR.
std::filesystem::path FolderFor(const ConvertOptions &options, const std::string &file);
// Where a picture of the file is written: OUT, or the made-up name in the
// file's folder: the slot's, STEM-N.png with --numbered, else the name that
// says what the picture is (names: those of the pictures chosen).
std::string TargetOf(const ConvertOptions &options, const std::string &file, const std::vector<PictureKind> &kinds,
                     const std::unordered_map<ULONG, std::string> &names, ULONG picture, const std::string &slot);

// Two inputs that would write the same names: what is wrong, before
// anything is written.
std::string Collision(const ConvertOptions &options);
// An output that would replace, truncate or write into one of the inputs:
// what is wrong, before anything is written. Every name the run can write
// is looked at: OUT, or every made-up name of an input already in its
// output folder.
std::string OverwritesAnInput(const ConvertOptions &options);

}  // namespace emblem
