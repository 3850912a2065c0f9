// The class's descriptor: what the datatypes library reads to choose this
// class for a file. The build writes it as the platform's IFF descriptor
// file (tools/make_descriptor).
#pragma once

#include "host/datatypes.h"

inline constexpr WORD EmblemMask[] = {'i', 'c', 'n', 's'};

// Every file that begins with "icns", whatever its name: the pattern
// matches all, and the mask's case counts.
inline constexpr DataTypeHeader EmblemDescriptor = {
    "icns", "emblem", "#?", EmblemMask, GID_PICTURE, MAKE_ID('i', 'c', 'n', 's'), WORD(sizeof EmblemMask / sizeof EmblemMask[0]), 0,
    DTF_BINARY | DTF_CASE, 0,
};
