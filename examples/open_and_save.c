/*
** open_and_save: an icns file opened through the datatypes system as any
** program on the platform opens a picture, one picture's pixels read back,
** and the icon saved by emblem.datatype's writer.
**
**   open_and_save FILE.icns OUT.icns [PICTURE] [WHOLE]
**
** opens picture PICTURE (0, the first, by default) and saves a whole icon
** made from it, every size of the profile up to its own; with WHOLE, saves
** the file's whole icon again instead, as a viewer's Save As does.
**
** Built on the platform with its automatic library opening:
**
**   gcc -o open_and_save open_and_save.c -lauto
*/

#include <exec/types.h>
#include <exec/memory.h>
#include <dos/dos.h>
#include <datatypes/pictureclass.h>
#include <datatypes/emblemclass.h>

#include <proto/exec.h>
#include <proto/dos.h>
#include <proto/intuition.h>
#include <proto/datatypes.h>

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

/* A pointer in a tag's data: a longword on the platform's 32-bit CPU, as
   wide as a pointer on the stand-in's 64-bit hosts. */
#ifdef __amigaos4__
#define TAG_POINTER(pointer) ((ULONG)(pointer))
#else
#define TAG_POINTER(pointer) ((IPTR)(pointer))
#endif

/* The datatypes library's own words for its codes, which take the name;
   dos's for the rest. */
static void SayFault(LONG code, CONST_STRPTR name)
{
    char text[100];
    if ((ULONG)code >= DTERROR_UNKNOWN_DATATYPE && (ULONG)code <= DTERROR_NOT_AVAILABLE) {
        fprintf(stderr, IDataTypes->GetDTString((ULONG)code), name);
        fprintf(stderr, "\n");
    } else {
        IDOS->Fault(code, name, text, sizeof text);
        fprintf(stderr, "%s\n", text);
    }
}

/* How many of the picture's pixels are drawn at all: its ARGB read back. */
static LONG CountDrawn(Object *o, ULONG width, ULONG height)
{
    ULONG bytesPerRow = width * 4, i;
    LONG drawn = -1;
    UBYTE *pixels = (UBYTE *)IExec->AllocVec(bytesPerRow * height, MEMF_SHARED);
    if (pixels == NULL)
        return -1;
    if (IIntuition->IDoMethod(o, PDTM_READPIXELARRAY, pixels, PBPAFMT_ARGB, bytesPerRow, 0, 0, width, height)) {
        drawn = 0;
        for (i = 0; i < width * height; i++)
            if (pixels[i * 4] != 0)
                drawn++;
    }
    IExec->FreeVec(pixels);
    return drawn;
}

int main(int argc, char **argv)
{
    Object *o;
    struct BitMapHeader *bmh = NULL;
    const struct EmblemElement *element = NULL;
    ULONG count = 0, which = 0, cause = EMBLEMWC_None, made = 0, leftOut = 0;
    BOOL fill;
    LONG drawn;
    struct TagItem tags[5];
    int result = RETURN_OK;

    if (argc < 3 || argc > 5) {
        fprintf(stderr, "usage: open_and_save FILE.icns OUT.icns [PICTURE] [WHOLE]\n");
        return RETURN_ERROR;
    }
    if (argc >= 4)
        which = (ULONG)strtoul(argv[3], NULL, 10);
    fill = !(argc == 5 && strcmp(argv[4], "WHOLE") == 0);

    o = IDataTypes->NewDTObject(argv[1], DTA_GroupID, GID_PICTURE, PDTA_WhichPicture, which, PDTA_GetNumPictures,
                                &count, TAG_END);
    if (o == NULL) {
        SayFault(IDOS->IoErr(), argv[1]);
        return RETURN_FAIL;
    }
    IDataTypes->GetDTAttrs(o, PDTA_BitMapHeader, &bmh, TAG_END);
    IIntuition->GetAttr(EMBLEMA_Element, o, (ULONG *)&element);
    drawn = CountDrawn(o, bmh->bmh_Width, bmh->bmh_Height);
    printf("%s: picture %lu of %lu, %u x %u, from its %c%c%c%c element, %ld of its pixels drawn\n", argv[1],
           (unsigned long)which, (unsigned long)count, (unsigned)bmh->bmh_Width, (unsigned)bmh->bmh_Height,
           (char)(element->ee_Type >> 24), (char)(element->ee_Type >> 16), (char)(element->ee_Type >> 8),
           (char)element->ee_Type, (long)drawn);

    /* With a fill every size of the profile up to the picture's own is made
       from it; without, the object's whole file is written again. */
    tags[0].ti_Tag = EMBLEMW_Fill;
    tags[0].ti_Data = fill;
    tags[1].ti_Tag = EMBLEMW_GetCause;
    tags[1].ti_Data = TAG_POINTER(&cause);
    tags[2].ti_Tag = EMBLEMW_GetMade;
    tags[2].ti_Data = TAG_POINTER(&made);
    tags[3].ti_Tag = EMBLEMW_GetLeftOut;
    tags[3].ti_Data = TAG_POINTER(&leftOut);
    tags[4].ti_Tag = TAG_DONE;
    tags[4].ti_Data = 0;
    if (IDataTypes->SaveDTObjectA(o, NULL, NULL, argv[2], DTWM_RAW, FALSE, tags)) {
        if (fill)
            printf("%s: saved, %lu sizes made from the picture\n", argv[2], (unsigned long)made);
        else
            printf("%s: saved again whole, %lu of its pictures left out\n", argv[2], (unsigned long)leftOut);
    } else {
        /* The file is gone: SaveDTObjectA deletes what a failed write began. */
        SayFault(IDOS->IoErr(), argv[2]);
        fprintf(stderr, "%s: not saved, cause %lu\n", argv[2], (unsigned long)cause);
        result = RETURN_FAIL;
    }
    IDataTypes->DisposeDTObject(o);
    return result;
}
