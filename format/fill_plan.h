// Which sizes of a profile a write fills, and from which picture: every
// square size and scale the profile's elements hold that no picture given
// holds, made from the smallest square picture of its family at least as
// large (of two, the deeper, then the first), or with upscaling from the
// largest. 1024 x 1024 is one size at either scale. What the writer does
// with EMBLEMW_Fill and what the command says of it come from here alone.
#pragma once

#include "format/emblem_attributes.h"

struct FillSource {
    ULONG fs_Width, fs_Height, fs_Scale;
    ULONG fs_Family;  // EMBLEMFAM_Plain or EMBLEMFAM_Dark
    ULONG fs_Depth;   // of two of one size, the deeper fills
};

struct FillSlot {
    ULONG fl_Width, fl_Height;
    ULONG fl_Scale;   // 1 or 2; 0 for either (ic10)
    ULONG fl_Family;
    LONG fl_Source;   // the index of the picture it is made of; -1: none is that large
};

// The most slots a fill can make: every size and scale of a profile, for
// both families.
inline constexpr ULONG MostFillSlots = 32;

// The profile's square sizes and scales, smallest first (by width, then
// scale, 0 first), each once, into slots (at most MostFillSlots / 2);
// returns how many.
ULONG ProfileSizes(ULONG profile, FillSlot *slots);

// Whether the picture is of the slot's size and scale.
BOOL SourceHoldsSlot(const FillSource &source, const FillSlot &slot);

// The slots of the profile no source holds, smallest first, plain then
// dark (the dark family only where a dark source is given), into slots;
// returns how many.
ULONG PlanFill(const FillSource *sources, ULONG count, ULONG profile, BOOL upscale, FillSlot *slots);
