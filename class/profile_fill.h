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

// Each made picture's pixels, resized from its source's (once for a size
// that two scales share), all the sizes of one source made in one pass over
// its rows, which are read from its object or its PNG a row at a time and
// never copied whole; a picture made at its source's size is left to read
// the source's pixels where it needs them. 0, ERROR_NO_FREE_STORE, or a
// failure to read the source with its cause in *cause, as LoadPixels.
ULONG MakeFilledPixels(ClassBase *base, PictureToWrite *pictures, ULONG count, ULONG *cause);
