// The class's own attributes, for programs: which element a picture came
// from and how its payload was coded (read them with GetDTAttrs once the
// object exists; only the load sets them), two creation attributes that
// let a program that loads many pictures of one file walk it once, and one
// that lists a picture without decoding it.
#pragma once

#include "host/intuition.h"
#include "host/utility.h"

enum : Tag {
    EMBLEMA_Dummy = TAG_USER + 0x0E3B0000,
    EMBLEMA_ElementType = EMBLEMA_Dummy + 1,    // ULONG: the element's four characters, as MAKE_ID gives them
    EMBLEMA_PayloadFormat = EMBLEMA_Dummy + 2,  // ULONG: one of the EMBLEMPF_ values
    // EmblemDirectory **, at creation: where the load stores the directory
    // of the whole file once it has read it to the end itself (it does
    // with PDTA_GetNumPictures), also when a later step fails, as the
    // count is stored; when a damaged element ends the walk, the directory
    // of what lies before it (EMBLEMDF_Damaged); NULL otherwise. The block
    // is the caller's, for FreeVec.
    EMBLEMA_GetDirectory = EMBLEMA_Dummy + 3,
    // const EmblemDirectory *, at creation: a directory an earlier load of
    // the same file stored, so that this load need not walk the file again.
    // The class checks every element it takes from it against the file and
    // walks the file itself where one does not hold. Read only during the
    // creation; the caller keeps it.
    EMBLEMA_KnownDirectory = EMBLEMA_Dummy + 4,
    // ULONG *, at creation: where a load that fails with DTERROR_INVALID_DATA
    // stores why, one of the EMBLEMIC_ values (0 for any other result).
    EMBLEMA_GetInvalidCause = EMBLEMA_Dummy + 5,
    // ULONG, gettable: the family of the picture's element, an EMBLEMFAM_ value.
    EMBLEMA_Family = EMBLEMA_Dummy + 6,
    // BOOL, at creation: load the picture's header and not its pixels. The
    // object answers what a whole load would (header, colours, name, the
    // attributes above) but holds no picture to read back or draw; of the
    // payload, what its header claims is checked, not what it codes.
    EMBLEMA_HeaderOnly = EMBLEMA_Dummy + 7,
    // const EmblemElement *, gettable: the element the picture came from,
    // held by the object, valid while it lives. A program that wants the
    // payload's own bytes (a PNG to copy as it is) finds them there.
    EMBLEMA_Element = EMBLEMA_Dummy + 8,
    // UBYTE **, at creation: where a load that succeeds stores the payload
    // as it read it, in a block of the element's ee_Length - 8 bytes that
    // is the caller's, for FreeVec; NULL after a failed load. A whole load
    // hands out what it decoded; a header-only one reads the whole payload
    // to hand it out, checks its header and decodes nothing. A program
    // that copies the payload (a PNG written as it is) copies what the
    // class read, not what the file holds by then.
    EMBLEMA_GetPayload = EMBLEMA_Dummy + 9,
};

// What DTM_WRITE (DTWM_RAW) reads in dtw_AttrList: the object's picture is
// written as an icns file, with the pictures these name beside it.
enum : Tag {
    EMBLEMW_Dummy = EMBLEMA_Dummy + 0x100,
    // ULONG: which elements each picture becomes, an EMBLEMPROFILE_ value;
    // EMBLEMPROFILE_Every by default.
    EMBLEMW_Profile = EMBLEMW_Dummy + 1,
    // ULONG: the scale of the object's own picture, 1 or 2 (2: drawn at
    // twice the scale, a 32 x 32 picture of a 16 x 16 point icon). By
    // default the scale of the element it was loaded from, else 1.
    EMBLEMW_Scale = EMBLEMW_Dummy + 2,
    // const EmblemPicture *: further pictures of the plain icon, an array
    // ended by an entry whose ep_Object and ep_Png are both NULL. Any
    // picture object will do; each is read back with PDTM_READPIXELARRAY.
    EMBLEMW_Pictures = EMBLEMW_Dummy + 3,
    // const EmblemPicture *: the same for the dark family, which the file
    // holds nested in one FD D9 2F A8 element.
    EMBLEMW_DarkPictures = EMBLEMW_Dummy + 4,
    // BOOL: a table of contents ("TOC ") first, naming every element that
    // follows, as the platform's own tools write; TRUE by default.
    EMBLEMW_TableOfContents = EMBLEMW_Dummy + 5,
    // ULONG *: where a write that fails stores why, an EMBLEMWC_ value (0
    // for a failure of the file or of memory, and after a success).
    EMBLEMW_GetCause = EMBLEMW_Dummy + 6,
    // ULONG *: where a write stores how many PNG elements the profile
    // called for that it left out, having no deflate library to make them.
    EMBLEMW_GetLeftOut = EMBLEMW_Dummy + 7,
    // BOOL: PNG elements in the fewest bytes the writer can make, many
    // times slower: each of the five filters for every row and the per-row
    // choice deflated at level 9, the fewest bytes' way at the deflate
    // library's strongest (an iterated optimal parse), a picture of the
    // same pixels as another encoded once, and a PNG the picture came with
    // stored only when it is smaller than that. FALSE by default.
    EMBLEMW_Smallest = EMBLEMW_Dummy + 8,
    // const EmblemRawElement *: elements the writer makes nothing of (a
    // version, a name, an info dictionary), written as they are after the
    // plain icon's own, in order; an array ended by an entry of type 0. A
    // type the writer makes, a family type, "TOC " or "icns" is refused.
    EMBLEMW_OtherElements = EMBLEMW_Dummy + 9,
    // BOOL: whether the object's own picture is written; TRUE by default.
    // FALSE makes the object the writer of the pictures the tags name
    // alone (an empty one of DTST_RAM will do).
    EMBLEMW_OwnPicture = EMBLEMW_Dummy + 10,
    // BOOL: every square size of the profile that no picture given holds
    // made from the smallest picture of its family at least as large (the
    // object's own and EMBLEMW_Pictures for the plain icon, those of
    // EMBLEMW_DarkPictures for the dark one), by a Lanczos-3 filter in
    // premultiplied alpha; a picture of a size no element holds is then a
    // picture to make others of, not a refusal. FALSE by default.
    EMBLEMW_Fill = EMBLEMW_Dummy + 11,
    // BOOL: with EMBLEMW_Fill, sizes larger than every picture given too,
    // made from the largest; else those are left out. FALSE by default.
    EMBLEMW_Upscale = EMBLEMW_Dummy + 12,
    // ULONG *: where a write with EMBLEMW_Fill stores how many sizes it
    // made (a picture given at its size serving another scale counted too).
    EMBLEMW_GetMade = EMBLEMW_Dummy + 13,
};

// An element kept as it is: its type and its payload.
struct EmblemRawElement {
    ULONG re_Type;
    const UBYTE *re_Data;
    ULONG re_Length;  // of the payload, the header's 8 bytes not counted
};

// A picture to write beside the object's own: an object, or a PNG alone.
struct EmblemPicture {
    // NULL with ep_Png: the PNG is the picture. It is stored as it is where
    // it is a whole, valid 8-bit RGBA PNG, and decoded by the platform's PNG
    // datatype only where an element needs its pixels, so a PNG that is
    // only stored is never decoded.
    Object *ep_Object;
    ULONG ep_Scale;  // 1 or 2; 0: the scale of the element an object of the class was loaded from, else 1
    // Optional: a PNG of the picture that the caller has, stored as it is
    // in the PNG elements when it is a whole, valid 8-bit RGBA PNG of
    // exactly the object's pixels, and encoded anew otherwise. An object
    // of this class loaded from a PNG element offers its own.
    const UBYTE *ep_Png;
    ULONG ep_PngLength;
};

enum : ULONG {
    // The classic run-length kinds with their masks and the ARGB kinds up
    // to 128 x 128, PNG above: what every reader shows.
    EMBLEMPROFILE_Every = 0,
    // The PNG and ARGB kinds alone.
    EMBLEMPROFILE_Modern = 1,
    // Every's, and the one-bit and indexed kinds of the oldest systems.
    EMBLEMPROFILE_Legacy = 2,
};

// Why a write failed. IoErr holds ERROR_OBJECT_EXISTS for a slot taken,
// ERROR_REQUIRED_ARG_MISSING for no pixels, DTERROR_UNKNOWN_COMPRESSION for
// no deflate library, DTERROR_COULDNT_SAVE for the others; a failure of the
// file or of memory leaves its own DOS code and no cause.
enum : ULONG {
    EMBLEMWC_None = 0,
    EMBLEMWC_NoKind = 1,       // no element of the profile holds a picture of its size and scale
    EMBLEMWC_ZeroSize,         // a picture of no pixels
    EMBLEMWC_NoPixels,         // a picture object that holds no pixels to read back
    EMBLEMWC_SlotTaken,        // two pictures for one element
    EMBLEMWC_NoDeflate,        // a picture only PNG elements hold, and no deflate library
    EMBLEMWC_UnknownProfile,   // EMBLEMW_Profile is none of the EMBLEMPROFILE_ values
    EMBLEMWC_OtherElementType, // an element of EMBLEMW_OtherElements of a type the file holds otherwise
    EMBLEMWC_NoPictures,       // no picture to write at all
    EMBLEMWC_EmptyElement,     // an element of EMBLEMW_OtherElements with no payload, which no reader takes
    EMBLEMWC_PngUndecodable,   // a PNG given alone that the PNG datatype cannot decode to its header's size (IoErr its code)
};

// The icon's states an icns file may hold: its own elements, and families
// of elements nested in one element ("slct", "sbtp", and FD D9 2F A8 for
// dark mode).
enum : ULONG {
    EMBLEMFAM_Plain = 0,
    EMBLEMFAM_Selected = 1,
    EMBLEMFAM_Template = 2,
    EMBLEMFAM_Dark = 3,
};

// Why a file's data is invalid: each DTERROR_INVALID_DATA has one.
enum : ULONG {
    EMBLEMIC_None = 0,
    EMBLEMIC_ElementLength = 1,  // an element's length is 8 or less
    EMBLEMIC_PayloadTooLong,     // longer than its kind could ever need
    EMBLEMIC_UnknownPayload,     // none of the codings its kind may hold
    EMBLEMIC_OneBitLength,       // a one-bit payload that is not its two planes
    EMBLEMIC_IndexedLength,      // an indexed payload that is not one index per pixel
    EMBLEMIC_PartnerShort,       // the one-bit partner holds less than its two planes
    EMBLEMIC_ChannelsDamaged,    // a run-length packet cut short, or no channels at all
    EMBLEMIC_MaskShort,          // the 8-bit mask holds fewer bytes than the picture has pixels
    EMBLEMIC_ArgbPlanesShort,    // the ARGB planes end before the picture does
    EMBLEMIC_PngHeader,          // the PNG's header is not of its kind's size
    EMBLEMIC_PngUndecodable,     // the PNG could not be decoded to a picture of that size
    EMBLEMIC_Jpeg2000Header,     // the JP2 header's components, size or tiles are not its kind's
    EMBLEMIC_Jpeg2000Undecodable,  // the codestream could not be decoded to four such components
};

enum : ULONG {
    EMBLEMPF_OneBit = 1,
    EMBLEMPF_Indexed = 2,
    EMBLEMPF_RunLength = 3,
    EMBLEMPF_Argb = 4,
    EMBLEMPF_Png = 5,
    EMBLEMPF_Jpeg2000 = 6,
};

struct EmblemElement {
    QUAD ee_Offset;   // of the element's header in the file
    ULONG ee_Type;
    ULONG ee_Length;  // header included
    ULONG ee_Family;  // 0: the file's own; n: inside the file's nth family element
    ULONG ee_FamilyKind;  // an EMBLEMFAM_ value
};

// One block of ed_Size bytes: this header, then ed_Pictures elements by
// picture number, then ed_Masks elements, the first of each mask type in
// file order within each family, family by family, then ed_Families
// elements, the nested families' own in file order (ee_Family their
// number). A program may copy it byte for byte and hand the copy back.
struct EmblemDirectory {
    ULONG ed_Size;
    ULONG ed_Pictures;
    ULONG ed_Masks;
    ULONG ed_Families;
    ULONG ed_Flags;     // EMBLEMDF_ values
    ULONG ed_Reserved;  // 0
    QUAD ed_FileSize;
};

enum : ULONG {
    // The walk met a damaged element: the directory holds what lies before
    // it, numbered as though the file ended there. A load given it finds
    // those pictures without walking to the damage again; it gives no count.
    EMBLEMDF_Damaged = 1,
};

inline const EmblemElement *DirectoryElements(const EmblemDirectory *directory)
{
    return reinterpret_cast<const EmblemElement *>(directory + 1);
}
