#ifndef DATATYPES_EMBLEMCLASS_H
#define DATATYPES_EMBLEMCLASS_H
/*
**  datatypes/emblemclass.h
**
**  Interface definitions for emblem.datatype: Apple icns icons as picture
**  objects, read and written. The class is a subclass of picture.datatype;
**  every picture attribute and method works on its objects as on any
**  other picture's. See emblem_dtc.doc for each tag and value.
*/

#ifndef EXEC_TYPES_H
#include <exec/types.h>
#endif

#ifndef UTILITY_TAGITEM_H
#include <utility/tagitem.h>
#endif

#ifndef DATATYPES_PICTURECLASS_H
#include <datatypes/pictureclass.h>
#endif

#ifdef __cplusplus
extern "C" {
#endif

#ifdef __GNUC__
#ifdef __PPC__
#pragma pack(2)
#endif
#endif

/*****************************************************************************/

/* The class's attributes: which element a picture came from and how its
   payload was coded (read them with GetDTAttrs once the object exists;
   only the load sets them), and attributes at creation that let a program
   that loads many pictures of one file walk it once, or list a picture
   without decoding it. */

#define EMBLEMA_Dummy (TAG_USER + 0x0E3B0000UL)

/* (ULONG) G: the element's four characters, as MAKE_ID gives them */
#define EMBLEMA_ElementType (EMBLEMA_Dummy + 1)
/* (ULONG) G: one of the EMBLEMPF_ values */
#define EMBLEMA_PayloadFormat (EMBLEMA_Dummy + 2)
/* (struct EmblemDirectory **) I: where the load stores the directory of
   the whole file once it has read it to the end itself (it does with
   PDTA_GetNumPictures), also when a later step fails, as the count is
   stored; when a damaged element ends the walk, the directory of what lies
   before it (EMBLEMDF_Damaged); NULL otherwise. The block is the caller's,
   for FreeVec. */
#define EMBLEMA_GetDirectory (EMBLEMA_Dummy + 3)
/* (const struct EmblemDirectory *) I: a directory an earlier load of the
   same file stored, so that this load need not walk the file again. The
   class checks every element it takes from it against the file and walks
   the file itself where one does not hold. Read only during the creation;
   the caller keeps it. */
#define EMBLEMA_KnownDirectory (EMBLEMA_Dummy + 4)
/* (ULONG *) I: where a load that fails with DTERROR_INVALID_DATA stores
   why, one of the EMBLEMIC_ values (0 for any other result). */
#define EMBLEMA_GetInvalidCause (EMBLEMA_Dummy + 5)
/* (ULONG) G: the family of the picture's element, an EMBLEMFAM_ value. */
#define EMBLEMA_Family (EMBLEMA_Dummy + 6)
/* (BOOL) I: load the picture's header and not its pixels. The object
   answers what a whole load would (header, colours, name, the attributes
   above) but holds no picture to read back or draw; of the payload, what
   its header claims is checked, not what it codes. */
#define EMBLEMA_HeaderOnly (EMBLEMA_Dummy + 7)
/* (const struct EmblemElement *) G: the element the picture came from,
   held by the object, valid while it lives. A program that wants the
   payload's own bytes (a PNG to copy as it is) finds them there. */
#define EMBLEMA_Element (EMBLEMA_Dummy + 8)
/* (UBYTE **) I: where a load that succeeds stores the payload as it read
   it, in a block of the element's ee_Length - 8 bytes that is the
   caller's, for FreeVec; NULL after a failed load. A whole load hands out
   what it decoded; a header-only one reads the whole payload to hand it
   out, checks its header and decodes nothing. */
#define EMBLEMA_GetPayload (EMBLEMA_Dummy + 9)

/*****************************************************************************/

/* What DTM_WRITE in DTWM_RAW mode reads in dtw_AttrList (the tags of
   SaveDTObjectA): the object's picture is written as an icns file, with
   the pictures these name beside it. An object the class loaded from a
   file, saved with no pictures given, writes its whole file again. */

#define EMBLEMW_Dummy (EMBLEMA_Dummy + 0x100)

/* (ULONG) which elements each picture becomes, an EMBLEMPROFILE_ value;
   EMBLEMPROFILE_Every by default. */
#define EMBLEMW_Profile (EMBLEMW_Dummy + 1)
/* (ULONG) the scale of the object's own picture, 1 or 2 (2: drawn at twice
   the scale, a 32 x 32 picture of a 16 x 16 point icon). By default the
   scale of the element it was loaded from, else 1. */
#define EMBLEMW_Scale (EMBLEMW_Dummy + 2)
/* (const struct EmblemPicture *) further pictures of the plain icon, an
   array ended by an entry whose ep_Object and ep_Png are both NULL. Any
   picture object will do; each is read back with PDTM_READPIXELARRAY. */
#define EMBLEMW_Pictures (EMBLEMW_Dummy + 3)
/* (const struct EmblemPicture *) the same for the dark family, which the
   file holds nested in one FD D9 2F A8 element. */
#define EMBLEMW_DarkPictures (EMBLEMW_Dummy + 4)
/* (BOOL) a table of contents ("TOC ") first, naming every element that
   follows, as the platform's own tools write; TRUE by default. */
#define EMBLEMW_TableOfContents (EMBLEMW_Dummy + 5)
/* (ULONG *) where a write that fails stores why, an EMBLEMWC_ value (0 for
   a failure of the file or of memory, and after a success). */
#define EMBLEMW_GetCause (EMBLEMW_Dummy + 6)
/* (ULONG *) where a write stores how many pictures of the object's file it
   left out when it writes that file again: those of the selected and
   template families, which it makes no elements of. 0 otherwise. */
#define EMBLEMW_GetLeftOut (EMBLEMW_Dummy + 7)
/* (BOOL) PNG elements in the fewest bytes the writer can make, many times
   slower: each of the five filters for every row and the per-row choice
   deflated at level 9, the fewest bytes' way by an iterated optimal parse,
   a picture of the same pixels as another encoded once, and a PNG the
   picture came with stored only when it is smaller than that. FALSE by
   default. */
#define EMBLEMW_Smallest (EMBLEMW_Dummy + 8)
/* (const struct EmblemRawElement *) elements the writer makes nothing of
   (a version, a name, an info dictionary), written as they are after the
   plain icon's own, in order; an array ended by an entry of type 0. A type
   the writer makes, a family type, "TOC " or "icns" is refused. */
#define EMBLEMW_OtherElements (EMBLEMW_Dummy + 9)
/* (BOOL) whether the object's own picture is written; TRUE by default.
   FALSE makes the object the writer of the pictures the tags name alone
   (an empty one of DTST_RAM will do). */
#define EMBLEMW_OwnPicture (EMBLEMW_Dummy + 10)
/* (BOOL) every square size of the profile that no picture given holds made
   from the smallest picture of its family at least as large, by a
   Lanczos-3 filter in premultiplied alpha; a picture of a size no element
   holds is then a picture to make others of, not a refusal. FALSE by
   default. */
#define EMBLEMW_Fill (EMBLEMW_Dummy + 11)
/* (BOOL) with EMBLEMW_Fill, sizes larger than every picture given too,
   made from the largest; else those are left out. FALSE by default. */
#define EMBLEMW_Upscale (EMBLEMW_Dummy + 12)
/* (ULONG *) where a write with EMBLEMW_Fill stores how many sizes it made
   (a picture given at its size serving another scale counted too). */
#define EMBLEMW_GetMade (EMBLEMW_Dummy + 13)

/*****************************************************************************/

/* An element kept as it is: its type and its payload. */
struct EmblemRawElement
{
    ULONG re_Type;
    const UBYTE *re_Data;
    ULONG re_Length; /* of the payload, the header's 8 bytes not counted */
};

/* A picture to write beside the object's own: an object, or a PNG alone.
   With ep_Object NULL the PNG is the picture: it is stored as it is where
   it is a whole, valid 8-bit RGBA PNG, and decoded by the platform's PNG
   datatype only where an element needs its pixels. */
struct EmblemPicture
{
    Object *ep_Object;
    ULONG ep_Scale;      /* 1 or 2; 0: the scale of the element an object of
                            the class was loaded from, else 1 */
    const UBYTE *ep_Png; /* optional: a PNG of the picture, stored as it is
                            when it is a whole, valid 8-bit RGBA PNG of
                            exactly the object's pixels */
    ULONG ep_PngLength;
};

/* EMBLEMW_Profile */
#define EMBLEMPROFILE_Every  0UL /* the run-length kinds with their masks and
                                    the ARGB kinds up to 128 x 128, PNG above:
                                    what every reader shows */
#define EMBLEMPROFILE_Modern 1UL /* the PNG and ARGB kinds alone */
#define EMBLEMPROFILE_Legacy 2UL /* Every's, and the one-bit and indexed kinds
                                    of the oldest systems */

/* Why a write failed (EMBLEMW_GetCause). IoErr() holds ERROR_OBJECT_EXISTS
   for a slot taken, ERROR_REQUIRED_ARG_MISSING for no pixels,
   DTERROR_INVALID_DATA for an undecodable PNG, DTERROR_COULDNT_SAVE for
   the others; a failure of the file or of memory leaves its own DOS code
   and no cause. */
#define EMBLEMWC_None              0UL
#define EMBLEMWC_NoKind            1UL  /* no element of the profile holds a
                                           picture of its size and scale */
#define EMBLEMWC_ZeroSize          2UL  /* a picture of no pixels */
#define EMBLEMWC_NoPixels          3UL  /* a picture object that holds no
                                           pixels to read back */
#define EMBLEMWC_SlotTaken         4UL  /* two pictures for one element */
#define EMBLEMWC_NoDeflate         5UL  /* no longer given: the class carries
                                           its own deflate */
#define EMBLEMWC_UnknownProfile    6UL  /* EMBLEMW_Profile is none of the
                                           EMBLEMPROFILE_ values */
#define EMBLEMWC_OtherElementType  7UL  /* an element of EMBLEMW_OtherElements
                                           of a type the file holds otherwise */
#define EMBLEMWC_NoPictures        8UL  /* no picture to write at all */
#define EMBLEMWC_EmptyElement      9UL  /* an element of EMBLEMW_OtherElements
                                           with no payload */
#define EMBLEMWC_PngUndecodable    10UL /* a PNG given alone that the PNG
                                           datatype cannot decode to its
                                           header's size */
#define EMBLEMWC_SourceGone        11UL /* a Save As found the object's file
                                           no longer holding its picture, as
                                           after a save over it emptied it */

/* The icon's states an icns file may hold (EMBLEMA_Family): its own
   elements, and families of elements nested in one element ("slct",
   "sbtp", and FD D9 2F A8 for dark mode). */
#define EMBLEMFAM_Plain    0UL
#define EMBLEMFAM_Selected 1UL
#define EMBLEMFAM_Template 2UL
#define EMBLEMFAM_Dark     3UL

/* Why a file's data is invalid (EMBLEMA_GetInvalidCause): each
   DTERROR_INVALID_DATA has one. */
#define EMBLEMIC_None                 0UL
#define EMBLEMIC_ElementLength        1UL  /* an element's length is 8 or less */
#define EMBLEMIC_PayloadTooLong       2UL  /* longer than its kind could ever need */
#define EMBLEMIC_UnknownPayload       3UL  /* none of the codings its kind may hold */
#define EMBLEMIC_OneBitLength         4UL  /* a one-bit payload that is not its
                                              two planes */
#define EMBLEMIC_IndexedLength        5UL  /* an indexed payload that is not one
                                              index per pixel */
#define EMBLEMIC_PartnerShort         6UL  /* the one-bit partner holds less than
                                              its two planes */
#define EMBLEMIC_ChannelsDamaged      7UL  /* a run-length packet cut short, or
                                              no channels at all */
#define EMBLEMIC_MaskShort            8UL  /* the 8-bit mask holds fewer bytes
                                              than the picture has pixels */
#define EMBLEMIC_ArgbPlanesShort      9UL  /* the ARGB planes end before the
                                              picture does */
#define EMBLEMIC_PngHeader            10UL /* the PNG's header is not of its
                                              kind's size */
#define EMBLEMIC_PngUndecodable       11UL /* the PNG could not be decoded to a
                                              picture of that size */
#define EMBLEMIC_Jpeg2000Header       12UL /* the JP2 header's components, size
                                              or tiles are not its kind's */
#define EMBLEMIC_Jpeg2000Undecodable  13UL /* the codestream could not be decoded
                                              to four such components */

/* How an element's payload is coded (EMBLEMA_PayloadFormat). */
#define EMBLEMPF_OneBit    1UL
#define EMBLEMPF_Indexed   2UL
#define EMBLEMPF_RunLength 3UL
#define EMBLEMPF_Argb      4UL
#define EMBLEMPF_Png       5UL
#define EMBLEMPF_Jpeg2000  6UL

/* One element of a file (EMBLEMA_Element, and in a directory). */
struct EmblemElement
{
    QUAD ee_Offset;      /* of the element's header in the file */
    ULONG ee_Type;
    ULONG ee_Length;     /* header included */
    ULONG ee_Family;     /* 0: the file's own; n: inside the file's nth
                            family element */
    ULONG ee_FamilyKind; /* an EMBLEMFAM_ value */
};

/* One block of ed_Size bytes: this header, then ed_Pictures elements by
   picture number, then ed_Masks elements, the first of each mask type in
   file order within each family, family by family, then ed_Families
   elements, the nested families' own in file order (ee_Family their
   number). The elements start right after the header:
   (struct EmblemElement *)(directory + 1). A program may copy the block
   byte for byte and hand the copy back. */
struct EmblemDirectory
{
    ULONG ed_Size;
    ULONG ed_Pictures;
    ULONG ed_Masks;
    ULONG ed_Families;
    ULONG ed_Flags;    /* EMBLEMDF_ values */
    ULONG ed_Reserved; /* 0 */
    QUAD ed_FileSize;
};

/* ed_Flags: the walk met a damaged element; the directory holds what lies
   before it, numbered as though the file ended there. A load given it
   finds those pictures without walking to the damage again; it gives no
   count. */
#define EMBLEMDF_Damaged 1UL

/*****************************************************************************/

#ifdef __GNUC__
#ifdef __PPC__
#pragma pack()
#endif
#endif

#ifdef __cplusplus
}
#endif

#endif /* DATATYPES_EMBLEMCLASS_H */
