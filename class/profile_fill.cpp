#include "class/profile_fill.h"

#include "codecs/resample.h"
#include "format/fill_plan.h"
#include "format/write_catalogue.h"

namespace {

const ULONG Dark = 1;

}  // namespace

ULONG PlanMadePictures(ClassBase *base, PictureToWrite *pictures, ULONG *count, ULONG profile, BOOL upscale, ULONG *made)
{
    const ULONG given = *count;
    *made = 0;
    auto sources = static_cast<FillSource *>(base->IExec->AllocVec(given * sizeof(FillSource), MEMF_SHARED));
    if (!sources)
        return ERROR_NO_FREE_STORE;
    for (ULONG i = 0; i < given; i++) {
        PictureToWrite &picture = pictures[i];
        if (!ProfileHolds(profile, picture.pw_Width, picture.pw_Height, picture.pw_Scale))
            picture.pw_Role = PictureSource;
        sources[i] = {picture.pw_Width, picture.pw_Height, picture.pw_Scale,
                      picture.pw_Family == Dark ? ULONG(EMBLEMFAM_Dark) : ULONG(EMBLEMFAM_Plain), picture.pw_Depth};
    }
    FillSlot slots[MostFillSlots];
    const ULONG planned = PlanFill(sources, given, profile, upscale, slots);
    base->IExec->FreeVec(sources);
    for (ULONG s = 0; s < planned; s++) {
        if (slots[s].fl_Source < 0)
            continue;
        const PictureToWrite &from = pictures[slots[s].fl_Source];
        const BOOL same = from.pw_Width == slots[s].fl_Width && from.pw_Height == slots[s].fl_Height;
        PictureToWrite &picture = pictures[(*count)++];
        picture = {same ? from.pw_Object : nullptr,
                   slots[s].fl_Scale ? slots[s].fl_Scale : 1,
                   from.pw_Family,
                   same ? from.pw_Png : nullptr,
                   same ? from.pw_PngLength : 0,
                   slots[s].fl_Width,
                   slots[s].fl_Height,
                   nullptr,
                   PictureMade,
                   FALSE,
                   ULONG(slots[s].fl_Source),
                   from.pw_Depth,
                   nullptr,
                   0};
        (*made)++;
    }
    return 0;
}

ULONG MakeFilledPixels(ClassBase *base, PictureToWrite *pictures, ULONG count)
{
    ExecIFace *IExec = base->IExec;
    for (ULONG i = 0; i < count; i++) {
        PictureToWrite &picture = pictures[i];
        if (picture.pw_Role != PictureMade)
            continue;
        const PictureToWrite &from = pictures[picture.pw_Source];
        if (from.pw_Width == picture.pw_Width && from.pw_Height == picture.pw_Height) {
            picture.pw_Pixels = from.pw_Pixels;
            continue;
        }
        // One size made once, however many scales hold it.
        for (ULONG j = 0; j < i && !picture.pw_Pixels; j++) {
            const PictureToWrite &earlier = pictures[j];
            if (earlier.pw_Role == PictureMade && earlier.pw_OwnsPixels && earlier.pw_Source == picture.pw_Source &&
                earlier.pw_Width == picture.pw_Width && earlier.pw_Height == picture.pw_Height)
                picture.pw_Pixels = earlier.pw_Pixels;
        }
        if (picture.pw_Pixels)
            continue;
        const ULONG scratchBytes = ResizeScratchBytes(from.pw_Width, from.pw_Height, picture.pw_Width, picture.pw_Height);
        APTR scratch = scratchBytes ? IExec->AllocVec(scratchBytes, MEMF_SHARED) : nullptr;
        picture.pw_Pixels = static_cast<UBYTE *>(IExec->AllocVec(picture.pw_Width * picture.pw_Height * 4, MEMF_SHARED));
        picture.pw_OwnsPixels = picture.pw_Pixels != nullptr;
        if (scratch && picture.pw_Pixels)
            ResizePixels(from.pw_Pixels, from.pw_Width, from.pw_Height, picture.pw_Pixels, picture.pw_Width, picture.pw_Height,
                         0, scratch);
        IExec->FreeVec(scratch);
        if (!scratch || !picture.pw_Pixels)
            return ERROR_NO_FREE_STORE;
    }
    return 0;
}
