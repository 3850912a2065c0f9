#include "class/picture_preference.h"

#include "format/catalogue.h"

PicturePreference ReadPicturePreference(ClassBase *base)
{
    char value[16];
    const LONG code = base->IDOS->IoErr();
    const LONG length = base->IDOS->GetVar("Emblem/WhichPicture", value, sizeof value, 0);
    // Asking leaves the program's secondary error as it was.
    base->IDOS->SetIoErr(code);
    if (length <= 0)
        return {PreferFirst, 0};
    // A keyword, matched as the platform matches its keywords.
    if (base->IUtility->Stricmp(value, "largest") == 0)
        return {PreferLargest, 0};
    ULONG size = 0;
    for (LONG i = 0; i < length; i++) {
        if (value[i] < '0' || value[i] > '9' || size > 100000)
            return {PreferFirst, 0};
        size = size * 10 + ULONG(value[i] - '0');
    }
    return size ? PicturePreference{PreferSize, size} : PicturePreference{PreferFirst, 0};
}

ULONG PreferredPicture(ElementWalk *walk, const PicturePreference &preference)
{
    ULONG count = 0, best = 0;
    UQUAD bestPixels = 0;
    UWORD bestDepth = 0;
    BOOL found = FALSE;
    if (preference.pp_Kind == PreferFirst || CountPictures(walk, &count) != 0)
        return 0;
    for (ULONG i = 0; i < count; i++) {
        EmblemElement element;
        ElementInfo info;
        if (FindPicture(walk, i, &element) != 0 || element.ee_Family != 0 || !ClassifyElement(element.ee_Type, &info))
            continue;
        const UQUAD pixels = UQUAD(info.ei_Width) * info.ei_Height;
        if (preference.pp_Kind == PreferSize && (info.ei_Width != preference.pp_Size || info.ei_Height != preference.pp_Size))
            continue;
        if (!found || pixels > bestPixels || (pixels == bestPixels && info.ei_Depth > bestDepth)) {
            best = i;
            bestPixels = pixels;
            bestDepth = info.ei_Depth;
            found = TRUE;
        }
    }
    return best;
}
