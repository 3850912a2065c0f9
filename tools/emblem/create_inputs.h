// What `emblem create` makes an icns file of: each picture given, read as a
// program on the platform reads it (PNG files through the PNG datatype,
// icns files through the class), with the slot it fills.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "tools/emblem/session.h"

namespace emblem {

// A picture and where it came from; the object is disposed of with it.
struct Source {
    Source(standin::ProgramInterfaces &program) : program(program) {}
    ~Source();
    Source(const Source &) = delete;
    Source &operator=(const Source &) = delete;

    standin::ProgramInterfaces &program;
    std::string origin;  // as messages name it: "App.iconset/icon_16x16@2x.png", "App.icns picture 3"
    uint32_t width = 0, height = 0, scale = 1;
    ULONG family = EMBLEMFAM_Plain;  // or EMBLEMFAM_Dark
    Object *object = nullptr;
    bool fromDataTypes = true;  // else a class object that a LoadedPicture held
    std::unique_ptr<LoadedPicture> loaded;
    std::vector<uint8_t> png;  // a PNG file's bytes, offered to the writer to store as they are

    // The picture as 8-bit RGBA; empty when it cannot be read back.
    std::vector<uint8_t> Rgba() const;
};

// An element of an icns input that the writer makes nothing of.
struct KeptElement {
    ULONG type;
    std::vector<uint8_t> payload;
};

struct Inputs {
    std::vector<std::unique_ptr<Source>> sources;
    std::vector<KeptElement> kept;
    std::vector<std::string> notes;  // what was left out of icns inputs, and why
    std::vector<std::string> files;  // every file read, so that no output replaces one
};

// Reads INPUT into inputs: PNG files (NAME@2x.png and iconutil's
// icon_16x16@2x.png at scale 2), an iconset folder, icns files. large:
// PNGs above 1024 a side are read too (to be resized from). Empty, or what
// is wrong, in one line.
std::string ReadInput(Session &session, const std::string &input, ULONG family, bool large, Inputs *inputs);

// A picture object of the class holding the RGBA pixels, as a program
// makes one; NULL without memory.
std::unique_ptr<Source> NewPicture(standin::ProgramInterfaces &program, const std::vector<uint8_t> &rgba, uint32_t width,
                                   uint32_t height);

}  // namespace emblem
