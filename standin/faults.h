// What tests ask of the stand-in beyond the platform: live counts of what
// programs and libraries hold, and failures on demand.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "host/types.h"

namespace standin {

// CodecNullRelease only goes up: a release of NULL handed to the codec,
// which its 1.x interface does not promise to survive.
enum class Resource { Block, BitMap, Raster, Object, File, CodecObject, CodecNullRelease, Count_ };

long LiveCount(Resource resource);

// Kinds of allocation that can be made to fail.
enum class Allocation { AllocVec, AllocBitMap, AllocRaster, MakeClass, NewObject, Decompressor, Stream, PngDecoder, Count_ };

// The k-th allocation of the kind from now on (counted from 1) fails, and
// with fromThenOn every one after it too.
void FailAllocation(Allocation kind, unsigned k, bool fromThenOn = false);
// The k-th Read (or ChangeFilePosition) from now on fails with the code.
void FailRead(unsigned k, LONG code);
void FailSeek(unsigned k, LONG code);
// By site, so that a table of sites does not shift when one more call
// appears elsewhere: the first Read whose bytes include the file offset, or
// the first ChangeFilePosition that would land on it, fails with the code.
void FailReadAt(int64_t offset, LONG code);
void FailSeekTo(int64_t offset, LONG code);
// The first Write whose bytes include the file offset writes those before
// it, then fails with the code: a disk that fills half way.
void FailWriteAt(int64_t offset, LONG code);
// Objects made from now on refuse their attributes with error level 1 and
// this error number, 0 included, until ClearFaults.
void RefuseAttributes(LONG errorNumber);
void ClearFaults();

// How many allocations of the kind were asked for since the last ClearFaults.
unsigned AllocationsMade(Allocation kind);

// The library opens and closes made, in order: "OpenLibrary dos.library", ...
std::vector<std::string> Journal();
void ClearJournal();

}  // namespace standin
