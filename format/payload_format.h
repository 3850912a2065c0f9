// Which coding a payload uses, from what its type may hold and its first
// bytes.
#pragma once

#include "format/catalogue.h"

inline constexpr UBYTE PngSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
inline constexpr UBYTE ArgbTag[4] = {'A', 'R', 'G', 'B'};
// A JP2 file's signature box.
inline constexpr UBYTE Jp2Signature[12] = {0, 0, 0, 12, 'j', 'P', ' ', ' ', 0x0D, 0x0A, 0x87, 0x0A};

// One of the EMBLEMPF_ values, or 0 when the payload holds nothing its type
// may hold. The classic 32-bit types keep their rule by size: JPEG 2000
// from width x height 256 x 256 up, run-length below; the newer kinds that
// may hold both tell them apart by the JP2 signature.
ULONG PayloadFormatOf(const ElementInfo *info, ULONG width, ULONG height);

// The most bytes a payload of the type could ever need at its size, from
// what the type may hold: the exact size for one-bit and indexed kinds,
// twice the raw channels and 1 KiB for run-length and ARGB planes (bytes
// after the channels are ignored), and 4 bytes a pixel and 1 MiB for PNG
// and JPEG 2000 (room for colour profiles and other chunks).
ULONG PayloadCeiling(const ElementInfo *info);

// Whether a PNG or JPEG 2000 payload may be of its own size rather than its
// kind's: neither side above 1024, and no more pixels than the kind holds.
bool PayloadSizeAllowed(const ElementInfo *info, ULONG width, ULONG height);
