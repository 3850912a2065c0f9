// EMBLEMW_Fill: every size of the profile that no picture given holds,
// made from the nearest larger picture given.
#pragma once

#include "class/class_base.h"
#include "class/write_pictures.h"
#include "format/fill_plan.h"

// Once the given pictures' sizes are known: marks those of a size no
// element holds as sources only, and adds a made picture for every slot
// the fill plan fills (pixels still to make). *count grows; pictures has
// room for MostFillSlots more; *made: how many were added. 0, or
// ERROR_NO_FREE_STORE.
ULONG PlanMadePictures(ClassBase *base, PictureToWrite *pictures, ULONG *count, ULONG profile, BOOL upscale, ULONG *made);

// Once the given pictures' pixels are read: each made picture's pixels,
// resized from its source's (once for a size that two scales share), or
// its source's own. 0, or ERROR_NO_FREE_STORE.
ULONG MakeFilledPixels(ClassBase *base, PictureToWrite *pictures, ULONG count);
