#include "tests/support/icns_walk.h"

namespace icns {
namespace {

uint32_t Read32(const uint8_t *at)
{
    return uint32_t(at[0]) << 24 | uint32_t(at[1]) << 16 | uint32_t(at[2]) << 8 | at[3];
}

}  // namespace

std::vector<Piece> WalkElements(const uint8_t *bytes, size_t from, size_t to, size_t *end)
{
    std::vector<Piece> pieces;
    size_t at = from;
    while (at + 8 <= to) {
        const size_t length = Read32(bytes + at + 4);
        if (length < 8 || length > to - at)
            break;
        pieces.push_back({std::string(bytes + at, bytes + at + 4), at, at + 8, length - 8});
        at += length;
    }
    if (end)
        *end = at;
    return pieces;
}

std::vector<Piece> WalkElements(const std::vector<uint8_t> &file, size_t *end)
{
    if (file.size() < 8) {
        if (end)
            *end = 0;
        return {};
    }
    return WalkElements(file.data(), 8, file.size(), end);
}

std::vector<Piece> WalkPngChunks(const uint8_t *png, size_t size)
{
    std::vector<Piece> pieces;
    for (size_t at = 8; at + 12 <= size;) {
        const size_t length = Read32(png + at);
        if (length > size - at - 12)
            break;
        pieces.push_back({std::string(png + at + 4, png + at + 8), at, at + 8, length});
        at += 12 + length;
    }
    return pieces;
}

}  // namespace icns
