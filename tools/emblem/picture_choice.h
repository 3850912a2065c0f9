// What each picture of a file is, from the file's directory and the element
// catalogue, without decoding it; and the choices made from that: --size,
// --largest, the default picture, iconset slots and the output names.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "tools/emblem/options.h"
#include "tools/emblem/session.h"

namespace emblem {

struct PictureKind {
    ULONG picture = 0;
    std::string type;              // the element's four characters
    ULONG width = 0, height = 0;  // in pixels
    ULONG scale = 1;               // 2: drawn at twice the scale, width / 2 x height / 2 points
    ULONG bits = 0;                // the element's own bits per pixel: 1, 4, 8 or 32
    std::string family = "plain";
    ULONG bytes = 0;               // the payload's
};

// Every picture's kind by picture number; empty without a directory.
std::vector<PictureKind> KindsOf(const Directory &directory);
// One picture's; none without a directory or past its pictures.
std::optional<PictureKind> KindAt(const Directory &directory, ULONG picture);
// The kind of a picture that was loaded, as far as its header tells.
PictureKind KindOfLoaded(ULONG picture, const PictureInfo &info);
// The kind with the size its payload's header gives, where it gives one.
PictureKind WithOwnSize(PictureKind kind, const PictureInfo &info);
// Whether the picture's element may hold a payload of its own size (PNG or
// JPEG 2000), which only its header tells.
bool MayHaveOwnSize(const PictureKind &kind);
// Whether its element may hold a PNG payload.
bool MayHoldPng(const PictureKind &kind);

// Every picture of the size, in picture order; with best, only the one of
// the element's most bits (32 before 8 before 4 before one), the first of
// equals. A size with a scale of 2 names points: 16@2x is ic11's.
std::vector<ULONG> PicturesOfSize(const std::vector<PictureKind> &kinds, Size size, bool best);
// Every picture, largest first: most pixels, then the element's most bits,
// then file order.
std::vector<ULONG> LargestFirst(const std::vector<PictureKind> &kinds);

// Apple's iconset slots each filled by the best picture for it: a picture
// drawn at twice the scale for an @2x slot where the file has one, else one
// of that many pixels; of those, the element's most bits, then a kind that
// may hold PNG, then the first; slots the file cannot fill are in missing.
struct Slot {
    ULONG picture;
    std::string name;  // icon_16x16.png, icon_16x16@2x.png, ...
};
std::vector<Slot> IconsetSlots(const std::vector<PictureKind> &kinds, std::vector<std::string> *missing);

// The names of the pictures given, those a run writes: STEM-16x16.png,
// STEM-16x16@2x.png; where two of them share these, with the element's type
// (STEM-32x32-icl8.png), and a nested family's name (STEM-128x128-dark.png);
// the picture number only where even that is shared.
std::vector<std::string> PictureNames(const std::string &stem, const std::vector<PictureKind> &kinds);

}  // namespace emblem
