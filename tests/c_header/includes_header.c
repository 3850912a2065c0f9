/* What a C program on the platform writes: the class's header on the
   platform's own, used as the autodoc shows. Compiled as C89 and as C99,
   pedantic, every warning an error. */
#include <exec/types.h>
#include <datatypes/pictureclass.h>
#include <datatypes/emblemclass.h>

ULONG SmallestSaveTags(struct TagItem *tags, ULONG *cause, const struct EmblemPicture *pictures)
{
    tags[0].ti_Tag = EMBLEMW_Smallest;
    tags[0].ti_Data = TRUE;
    tags[1].ti_Tag = EMBLEMW_Pictures;
    tags[1].ti_Data = (IPTR)pictures;
    tags[2].ti_Tag = EMBLEMW_GetCause;
    tags[2].ti_Data = (IPTR)cause;
    tags[3].ti_Tag = TAG_DONE;
    tags[3].ti_Data = 0;
    return pictures[0].ep_Object == NULL && pictures[0].ep_Png == NULL ? EMBLEMWC_NoPictures : EMBLEMWC_None;
}

const struct EmblemElement *FirstElement(const struct EmblemDirectory *directory)
{
    return (const struct EmblemElement *)(directory + 1);
}
