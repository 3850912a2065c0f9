// What tests of writing need: picture objects made from pixels as a
// program makes them (DTST_RAM, a header, PDTM_WRITEPIXELARRAY), pixels to
// fill them with, and the elements of a file read back by hand.
#pragma once

#include <string>
#include <vector>

#include "standin/program.h"
#include "tests/support/icns_writer.h"

namespace testing_support {

// An object of the class with the ARGB pixels; NULL when it could not be
// made. width or height 0 leaves it without a header or pixels.
Object *NewArgbPicture(standin::ProgramInterfaces &program, ULONG width, ULONG height, const icns::Bytes &argb);

// ARGB pixels of the kind icons have, the same for the same seed: flat
// areas and gradients, edges of every alpha, a fully transparent corner
// whose colour is not black, and noise in a band.
icns::Bytes IconPixels(ULONG width, ULONG height, unsigned seed);
icns::Bytes ArgbToRgba(const icns::Bytes &argb);

struct WrittenElement {
    std::string type;
    icns::Bytes payload;
    std::vector<WrittenElement> nested;  // a family's own elements
};

// The elements after the file header, a family's nested in it; fails the
// test when a length does not add up.
std::vector<WrittenElement> ReadElements(const icns::Bytes &file);
// The types in order, a family's own after it in brackets: "TOC is32 [is32]".
std::string TypesOf(const std::vector<WrittenElement> &elements);

icns::Bytes ReadFileBytes(const std::string &path);

// 64-bit FNV-1a in hex, as the scripts that read with peers hash pixels.
std::string Fnv1a(const icns::Bytes &bytes);

}  // namespace testing_support
