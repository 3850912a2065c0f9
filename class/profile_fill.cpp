#include "class/profile_fill.h"

#include "class/picture_pixels.h"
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

namespace {

// The pixels of a size made of the source already, or NULL.
UBYTE *MadeAlready(const PictureToWrite *pictures, ULONG count, ULONG source, ULONG width, ULONG height)
{
    for (ULONG j = 0; j < count; j++) {
        const PictureToWrite &other = pictures[j];
        if (other.pw_Role == PictureMade && other.pw_OwnsPixels && other.pw_Source == source &&
            other.pw_Width == width && other.pw_Height == height)
            return other.pw_Pixels;
    }
    return nullptr;
}

// The sizes made of one source, in one pass over its rows, each row
// premultiplied once for all of them.
ULONG MakeFromSource(ClassBase *base, PictureToWrite *pictures, ULONG count, ULONG source, ULONG *cause)
{
    ExecIFace *IExec = base->IExec;
    const PictureToWrite &from = pictures[source];
    ULONG made = 0;
    APTR scratch[MostFillSlots] = {};
    ULONG result = 0;
    for (ULONG i = 0; i < count && result == 0; i++) {
        PictureToWrite &picture = pictures[i];
        if (picture.pw_Role != PictureMade || picture.pw_Source != source || picture.pw_Pixels ||
            (from.pw_Width == picture.pw_Width && from.pw_Height == picture.pw_Height))
            continue;
        // One size made once, however many scales hold it.
        if (MadeAlready(pictures, count, source, picture.pw_Width, picture.pw_Height) || made == MostFillSlots)
            continue;
        const ULONG scratchBytes = ResizeScratchBytes(from.pw_Width, from.pw_Height, picture.pw_Width, picture.pw_Height);
        scratch[made] = scratchBytes ? IExec->AllocVec(scratchBytes, MEMF_SHARED) : nullptr;
        picture.pw_Pixels = static_cast<UBYTE *>(IExec->AllocVec(picture.pw_Width * picture.pw_Height * 4, MEMF_SHARED));
        picture.pw_OwnsPixels = picture.pw_Pixels != nullptr;
        made++;
        if (!scratch[made - 1] || !picture.pw_Pixels)
            result = ERROR_NO_FREE_STORE;
        else
            ResizeBegin(from.pw_Width, from.pw_Height, picture.pw_Pixels, picture.pw_Width, picture.pw_Height, 0,
                        scratch[made - 1]);
    }
    PictureRows rows = {};
    UBYTE *premultiplied = nullptr;
    if (result == 0 && made) {
        result = OpenPictureRows(base, &from, &rows, cause);
        premultiplied = static_cast<UBYTE *>(IExec->AllocVec(from.pw_Width * 4, MEMF_SHARED));
        if (result == 0 && !premultiplied)
            result = ERROR_NO_FREE_STORE;
    }
    for (ULONG y = 0; result == 0 && made && y < from.pw_Height; y++) {
        const UBYTE *row = nullptr;
        result = ReadPictureRow(base, &rows, y, &row, cause);
        if (result != 0)
            break;
        PremultiplyRow(row, from.pw_Width, 0, premultiplied);
        for (ULONG t = 0; t < made; t++)
            ResizeTakeRow(premultiplied, scratch[t]);
    }
    IExec->FreeVec(premultiplied);
    if (made)
        ClosePictureRows(base, &rows);
    for (ULONG t = 0; t < made; t++)
        IExec->FreeVec(scratch[t]);
    return result;
}

}  // namespace

ULONG MakeFilledPixels(ClassBase *base, PictureToWrite *pictures, ULONG count, ULONG *cause)
{
    for (ULONG i = 0; i < count; i++) {
        const PictureToWrite &picture = pictures[i];
        if (picture.pw_Role != PictureMade || picture.pw_Pixels)
            continue;
        if (const ULONG result = MakeFromSource(base, pictures, count, picture.pw_Source, cause))
            return result;
    }
    // The other scales of a size made share its pixels; a picture made at
    // its source's own size reads the source's pixels where it needs them.
    for (ULONG i = 0; i < count; i++) {
        PictureToWrite &picture = pictures[i];
        if (picture.pw_Role == PictureMade && !picture.pw_Pixels)
            picture.pw_Pixels = MadeAlready(pictures, count, picture.pw_Source, picture.pw_Width, picture.pw_Height);
    }
    return 0;
}
