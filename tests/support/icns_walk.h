// Walking what the project's own files are made of, outside the system: the
// elements of an icns file and the chunks of a PNG, each stated once for the
// tests, the benchmarks and the fuzz targets.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace icns {

// Where a piece lies in the bytes walked: its header at `at`, its data
// `length` bytes from `data`.
struct Piece {
    std::string type;
    size_t at;
    size_t data;
    size_t length;
};

// The elements from `from` to `to`: each a type and a length that counts its
// 8-byte header. The walk stops at the first header cut short, or whose
// length is under 8 or runs past `to`; *end (when given) is where it
// stopped, `to` when every element was whole.
std::vector<Piece> WalkElements(const uint8_t *bytes, size_t from, size_t to, size_t *end = nullptr);
// A file's top-level elements, after its 8-byte header.
std::vector<Piece> WalkElements(const std::vector<uint8_t> &file, size_t *end = nullptr);

// A PNG's chunks after its signature: each a length, a type, the data and a
// CRC (at data + length). Stops at the first chunk that runs past the end.
std::vector<Piece> WalkPngChunks(const uint8_t *png, size_t size);

// A nested family's element type, whose payload is elements.
inline const char FamilyElementType[] = "\xFD\xD9\x2F\xA8";

}  // namespace icns
