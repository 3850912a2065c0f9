// Which picture a load shows when the program names none: picture 0, as
// programs rely on, unless the user asks otherwise in the variable
// "Emblem/WhichPicture": "first", "largest" (most pixels, then the most
// bits a pixel, then the first), or a size in pixels such as "128" (the
// deepest picture of it). A value that says none of these, or a file whose
// pictures cannot be counted, shows picture 0.
#pragma once

#include "class/class_base.h"
#include "class/element_directory.h"

enum : ULONG { PreferFirst, PreferLargest, PreferSize };

struct PicturePreference {
    ULONG pp_Kind;
    ULONG pp_Size;  // with PreferSize
};

PicturePreference ReadPicturePreference(ClassBase *base);

// The number of the plain picture the preference picks, from the walk.
ULONG PreferredPicture(ElementWalk *walk, const PicturePreference &preference);
