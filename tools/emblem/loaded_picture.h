// One picture of a file as the command holds it once loaded: the class's
// object, what its header tells, and its payload where the load kept it.
#pragma once

#include <memory>
#include <span>
#include <string>
#include <utility>

#include "format/emblem_attributes.h"
#include "standin/program.h"
#include "tools/emblem/png_encoder.h"

namespace emblem {

struct PictureInfo {
    ULONG width, height, depth, masking, colors;
    std::string name;
    std::string type;    // the element's four characters
    std::string format;  // how its payload is coded: "one-bit", "indexed", "run-length", "ARGB", "PNG", "JPEG 2000"
    std::string family;  // its element's family: "plain", "selected", "template", "dark"
};

// A file's element directory, the class's own block: handed back to the
// class, it spares every later load of the file a walk through it.
using Directory = std::shared_ptr<const EmblemDirectory>;

// A payload as the class decoded it, in the class's block.
class PayloadBlock {
public:
    PayloadBlock() = default;
    PayloadBlock(standin::ProgramInterfaces *program, UBYTE *bytes, size_t size) : program_(program), bytes_(bytes), size_(size) {}
    ~PayloadBlock();
    PayloadBlock(PayloadBlock &&other) noexcept { *this = std::move(other); }
    PayloadBlock &operator=(PayloadBlock &&other) noexcept;

    std::span<const uint8_t> bytes() const { return {bytes_, bytes_ ? size_ : 0}; }

private:
    standin::ProgramInterfaces *program_ = nullptr;
    UBYTE *bytes_ = nullptr;
    size_t size_ = 0;
};

// One picture of a file, loaded; the object is disposed of with the loader.
class LoadedPicture {
public:
    // fromDataTypes: made by NewDTObjectA, so disposed of by DisposeDTObject.
    LoadedPicture(standin::ProgramInterfaces &program, Object *object, bool fromDataTypes, PayloadBlock payload,
                  bool holdsPixels);
    ~LoadedPicture();
    LoadedPicture(const LoadedPicture &) = delete;
    LoadedPicture &operator=(const LoadedPicture &) = delete;

    PictureInfo Info() const;
    // The picture as 8-bit RGBA into the rows' places; false when it holds
    // no pixels to read (a header-only load) or is not of their size.
    bool ReadInto(PngRows &rows) const;
    // The payload as the class read it, when the load asked for it.
    PayloadBlock TakePayload() { return std::move(payload_); }
    // Whether it was loaded whole, not its header alone.
    bool HoldsPixels() const { return holdsPixels_; }
    // The class's object, for a write to take it as it is.
    Object *object() const { return object_; }
    // Its family, an EMBLEMFAM_ value.
    ULONG Family() const;

private:
    standin::ProgramInterfaces &program_;
    Object *object_;
    bool fromDataTypes_;
    PayloadBlock payload_;
    bool holdsPixels_;
};

}  // namespace emblem
