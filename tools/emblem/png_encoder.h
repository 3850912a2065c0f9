// 8-bit RGBA PNG files, made from rows laid out as PNG filters them: each
// row a filter byte and then its pixels, so that the picture is read back
// straight into place and filtered there, with no copy of its own.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>

namespace emblem {

class PngRows {
public:
    PngRows(uint32_t width, uint32_t height);

    uint32_t width() const { return width_; }
    uint32_t height() const { return height_; }
    // Where row 0's pixels go; each row follows rowBytes() after the last.
    uint8_t *pixels() { return bytes_.get() + 1; }
    size_t rowBytes() const { return 1 + size_t(width_) * 4; }
    size_t size() const { return rowBytes() * height_; }
    uint8_t *data() { return bytes_.get(); }

private:
    uint32_t width_, height_;
    // Left unset: the picture's read-back fills every pixel.
    std::unique_ptr<uint8_t[]> bytes_;
};

// A whole PNG file in one block.
struct PngFile {
    std::unique_ptr<uint8_t[]> bytes;
    size_t size = 0;
};

// The rows are filtered in place. By default every row is filtered "up"
// and deflated at libdeflate's fastest level (a small icon's at a slower
// one); smallest tries every filter on each row and deflates at its best,
// several times slower. Empty, with
// why, when it could not be made.
PngFile EncodePng(PngRows &rows, bool smallest, std::string *failure);

}  // namespace emblem
