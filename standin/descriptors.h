// Datatype descriptors: the files in the descriptor directory that tell the
// datatypes library which class a file or memory is for.
#pragma once

#include <string>
#include <vector>

#include "host/datatypes.h"

namespace standin {

// The stand-in PNG class's own descriptor, which its datatypes library
// knows without a file: the platform layout the build makes and installs
// holds the system's alone.
inline constexpr WORD PngMask[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
inline constexpr DataTypeHeader PngDescriptor = {
    "png", "png", "#?", PngMask, GID_PICTURE, MAKE_ID('p', 'n', 'g', ' '), WORD(sizeof PngMask / sizeof PngMask[0]), 0,
    DTF_BINARY | DTF_CASE, 0,
};

// A descriptor as its file holds it.
struct Descriptor {
    std::string name, baseName, pattern;
    std::vector<WORD> mask;
    ULONG groupID = 0, id = 0;
    UWORD flags = 0, priority = 0;
};

// The descriptor file of a header: an IFF FORM DTYP with its NAME chunk
// and its DTHD chunk, the header followed by the strings and the mask it
// points to by offsets from the start of the chunk's data.
std::vector<UBYTE> DescriptorFile(const DataTypeHeader &header);
// false when the file is no FORM DTYP with a whole DTHD chunk.
bool ReadDescriptor(const std::string &path, Descriptor *descriptor);
// Every descriptor file in the directory, and the PNG class's where none
// of its name is there, in the order they are tried: highest priority
// first, then the longest mask.
std::vector<Descriptor> ReadDescriptors(const std::string &directory);
// Whether data beginning with these bytes, and named so (NULL: memory, no
// name), is of the descriptor's kind.
bool Matches(const Descriptor &descriptor, const UBYTE *bytes, LONG length, CONST_STRPTR name);

}  // namespace standin
