// What `emblem create` makes an icns file of: each picture given, read as a
// program on the platform reads it (icns files through the class; PNG files
// are given to the writer as they are, which decodes them through the PNG
// datatype where it needs their pixels), with the slot it fills.
#pragma once

#include <memory>
#include <optional>
#include <map>
#include <string>
#include <vector>

#include "tools/emblem/session.h"

namespace emblem {

// Where a picture came from: a PNG file given, a PNG of an iconset, or a
// picture of an icns file.
enum class SourceKind { PngFile, IconsetPng, IcnsPicture };

// A picture and where it came from: a PNG file's bytes, or a picture of an
// icns file and the object the class loaded it into.
struct Source {
    std::string origin;  // as messages name it: "App.iconset/icon_16x16@2x.png", "App.icns picture 3 (is32)"
    SourceKind kind = SourceKind::PngFile;
    std::string path;    // the file it was read from
    std::string type;    // its element's type, of an icns picture
    size_t input = 0;    // which input it came from, counted from 0
    ULONG picture = 0;   // its number in an icns input
    unsigned depth = 3;  // 0 one-bit, 1 4-bit, 2 8-bit, 3 32-bit (PNG, ARGB, run-length): the deepest is taken
    uint32_t width = 0, height = 0, scale = 1;
    ULONG family = EMBLEMFAM_Plain;  // or EMBLEMFAM_Dark
    Object *object = nullptr;  // of an icns picture, held by loaded
    std::unique_ptr<LoadedPicture> loaded;
    std::vector<uint8_t> png;  // a PNG file's bytes: the picture, given to the writer alone
};

// An element of an icns input that the writer makes nothing of.
struct KeptElement {
    ULONG type;
    std::vector<uint8_t> payload;
};

struct Inputs {
    std::vector<std::unique_ptr<Source>> sources;
    std::vector<KeptElement> kept;
    std::vector<std::string> notes;         // what was left out of icns inputs, and why
    std::vector<std::string> verboseNotes;  // what an iconset held besides its pictures, said with -v
    // Every file read by device and inode: none read twice, and no output replaces one.
    std::map<std::pair<uint64_t, uint64_t>, std::string> read;
    size_t given = 0;                       // the inputs read so far
};

// Reads INPUT into inputs: PNG files (NAME@2x.png and iconutil's
// icon_16x16@2x.png at scale 2; up to 8192 a side, to be resized from), an
// iconset folder, icns files (the deepest picture of each size). Empty, or
// what is wrong, in one line.
std::string ReadInput(Session &session, const std::string &input, ULONG family, Inputs *inputs);

// Of the PNG files read, the first the PNG datatype cannot decode, as a
// line saying why; empty when it decodes them all.
std::string UndecodablePng(Session &session, const Inputs &inputs);

// Whether two PNG sources decode to the same pixels through the PNG
// datatype; false when either does not decode.
bool SamePngPixels(Session &session, const Source &a, const Source &b);

}  // namespace emblem
