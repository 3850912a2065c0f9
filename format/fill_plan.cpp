#include "format/fill_plan.h"

#include "format/write_catalogue.h"

namespace {

BOOL Square(const FillSource &s)
{
    return s.fs_Width == s.fs_Height;
}

// Of two candidates of one width, the deeper; else the first.
BOOL Better(const FillSource &candidate, const FillSource *best, BOOL smaller)
{
    if (!best)
        return TRUE;
    if (candidate.fs_Width != best->fs_Width)
        return smaller ? candidate.fs_Width < best->fs_Width : candidate.fs_Width > best->fs_Width;
    return candidate.fs_Depth > best->fs_Depth;
}

}  // namespace

ULONG ProfileSizes(ULONG profile, FillSlot *slots)
{
    ULONG count = 0;
    for (const WriteEntry &e : WriteCatalogue) {
        if (!(e.we_Profiles & ProfileBit(profile)) || e.we_Width != e.we_Height)
            continue;
        ULONG at = 0;
        while (at < count && (slots[at].fl_Width < e.we_Width || (slots[at].fl_Width == e.we_Width && slots[at].fl_Scale < e.we_Scale)))
            at++;
        if (at < count && slots[at].fl_Width == e.we_Width && slots[at].fl_Scale == e.we_Scale)
            continue;
        for (ULONG i = count; i > at; i--)
            slots[i] = slots[i - 1];
        slots[at] = {e.we_Width, e.we_Height, e.we_Scale, EMBLEMFAM_Plain, -1};
        count++;
    }
    return count;
}

BOOL SourceHoldsSlot(const FillSource &source, const FillSlot &slot)
{
    return source.fs_Family == slot.fl_Family && source.fs_Width == slot.fl_Width && source.fs_Height == slot.fl_Height &&
           (slot.fl_Scale == 0 || source.fs_Scale == slot.fl_Scale);
}

ULONG PlanFill(const FillSource *sources, ULONG count, ULONG profile, BOOL upscale, FillSlot *slots)
{
    FillSlot sizes[MostFillSlots / 2];
    const ULONG sizeCount = ProfileSizes(profile, sizes);
    ULONG made = 0;
    const ULONG families[] = {EMBLEMFAM_Plain, EMBLEMFAM_Dark};
    for (ULONG family : families) {
        BOOL given = FALSE;
        for (ULONG i = 0; i < count; i++)
            given |= sources[i].fs_Family == family;
        if (!given)
            continue;
        for (ULONG s = 0; s < sizeCount; s++) {
            FillSlot slot = sizes[s];
            slot.fl_Family = family;
            BOOL held = FALSE;
            for (ULONG i = 0; i < count && !held; i++)
                held = SourceHoldsSlot(sources[i], slot);
            if (held)
                continue;
            const FillSource *best = nullptr, *largest = nullptr;
            LONG bestAt = -1, largestAt = -1;
            for (ULONG i = 0; i < count; i++) {
                const FillSource &source = sources[i];
                if (source.fs_Family != family || !Square(source))
                    continue;
                if (Better(source, largest, FALSE)) {
                    largest = &source;
                    largestAt = LONG(i);
                }
                if (source.fs_Width >= slot.fl_Width && Better(source, best, TRUE)) {
                    best = &source;
                    bestAt = LONG(i);
                }
            }
            slot.fl_Source = best ? bestAt : upscale ? largestAt : -1;
            slots[made++] = slot;
        }
    }
    return made;
}
