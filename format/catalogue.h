// The element types the system knows, and what each one holds.
#pragma once

#include "format/emblem_attributes.h"
#include "host/datatypes.h"

struct ElementWalk;

struct ElementInfo {
    ULONG ei_Type;
    UWORD ei_IsImage;
    UWORD ei_IsMask;
    UWORD ei_Width;
    UWORD ei_Height;
    UWORD ei_Channels;
    UWORD ei_BitsPerChannel;
    UWORD ei_Depth;
    ULONG ei_DataLength;
    UBYTE *ei_Data;  // the payload; in a header-only load, of a PNG, run-length or ARGB payload only its first bytes
    UWORD ei_Formats;  // the payload formats the type may hold, as FormatBit()s
    UWORD ei_Numbering;    // which of the numbering's three groups the type's pictures join
    ElementWalk *ei_Walk;  // during a load: the file's elements, for the mask searches
    ULONG ei_Cause;        // why the payload is invalid: an EMBLEMIC_ value
    ULONG ei_Family;       // the family the element belongs to: 0 the file's own, n the nth nested one
    BOOL ei_HeaderOnly;    // the picture's header is wanted, not its pixels
    BOOL ei_KeepData;      // the payload outlives the decoding: the creator asked for it
};

// Pictures are numbered in three groups, each in file order: the 22 classic
// types, then the newer ones, then the types read since (so that a file
// that loaded before numbers its pictures as before).
enum : UWORD { ClassicNumbering = 0, NewerNumbering = 1, LastNumbering = 2, NumberingGroups = 3 };

// DTERROR_INVALID_DATA, with why in the record.
inline ULONG InvalidData(ElementInfo *info, ULONG cause)
{
    info->ei_Cause = cause;
    return DTERROR_INVALID_DATA;
}

struct CatalogueEntry {
    ULONG ce_Type;
    UWORD ce_IsImage;
    UWORD ce_IsMask;
    UWORD ce_Width;
    UWORD ce_Height;
    UWORD ce_Channels;
    UWORD ce_BitsPerChannel;
    UWORD ce_Depth;
    ULONG ce_MaskType;
    UWORD ce_Formats;
    UWORD ce_Numbering;
    UWORD ce_Scale;  // 2 for the kinds drawn at twice the scale: 16 x 16 points in 32 x 32 pixels
};

constexpr UWORD FormatBit(ULONG format)
{
    return UWORD(1u << format);
}
inline constexpr UWORD OneBit = FormatBit(EMBLEMPF_OneBit);
inline constexpr UWORD Indexed = FormatBit(EMBLEMPF_Indexed);
// The classic 32-bit types: run-length below 256 x 256, JPEG 2000 from there.
inline constexpr UWORD RunLengthOrJpeg = FormatBit(EMBLEMPF_RunLength) | FormatBit(EMBLEMPF_Jpeg2000);
inline constexpr UWORD PngOrJpeg = FormatBit(EMBLEMPF_Png) | FormatBit(EMBLEMPF_Jpeg2000);
inline constexpr UWORD ArgbOrPng = FormatBit(EMBLEMPF_Argb) | FormatBit(EMBLEMPF_Png);
// The small PNG kinds may also hold run-length RGB channels, masked as is32 and il32 are.
inline constexpr UWORD PngJpegOrRunLength = PngOrJpeg | FormatBit(EMBLEMPF_RunLength);

// type, picture, mask, width, height, channels, bits per channel, bits per pixel, mask element,
// payload formats, numbering group, scale
inline constexpr CatalogueEntry ElementCatalogue[] = {
    {MAKE_ID('I', 'C', 'N', '#'), 1, 1, 32, 32, 1, 1, 1, MAKE_ID('I', 'C', 'N', '#'), OneBit, 0, 1},
    {MAKE_ID('i', 'c', 'l', '4'), 1, 0, 32, 32, 1, 4, 4, MAKE_ID('I', 'C', 'N', '#'), Indexed, 0, 1},
    {MAKE_ID('i', 'c', 'l', '8'), 1, 0, 32, 32, 1, 8, 8, MAKE_ID('I', 'C', 'N', '#'), Indexed, 0, 1},
    {MAKE_ID('i', 'l', '3', '2'), 1, 0, 32, 32, 4, 8, 32, MAKE_ID('l', '8', 'm', 'k'), RunLengthOrJpeg, 0, 1},
    {MAKE_ID('l', '8', 'm', 'k'), 0, 1, 32, 32, 1, 8, 8, 0, 0, 0, 1},
    {MAKE_ID('i', 'c', 's', '#'), 1, 1, 16, 16, 1, 1, 1, MAKE_ID('i', 'c', 's', '#'), OneBit, 0, 1},
    {MAKE_ID('i', 'c', 's', '4'), 1, 0, 16, 16, 1, 4, 4, MAKE_ID('i', 'c', 's', '#'), Indexed, 0, 1},
    {MAKE_ID('i', 'c', 's', '8'), 1, 0, 16, 16, 1, 8, 8, MAKE_ID('i', 'c', 's', '#'), Indexed, 0, 1},
    {MAKE_ID('i', 's', '3', '2'), 1, 0, 16, 16, 4, 8, 32, MAKE_ID('s', '8', 'm', 'k'), RunLengthOrJpeg, 0, 1},
    {MAKE_ID('s', '8', 'm', 'k'), 0, 1, 16, 16, 1, 8, 8, 0, 0, 0, 1},
    {MAKE_ID('i', 'c', 'm', '#'), 1, 1, 16, 12, 1, 1, 1, MAKE_ID('i', 'c', 'm', '#'), OneBit, 0, 1},
    {MAKE_ID('i', 'c', 'm', '4'), 1, 0, 16, 12, 1, 4, 4, MAKE_ID('i', 'c', 'm', '#'), Indexed, 0, 1},
    {MAKE_ID('i', 'c', 'm', '8'), 1, 0, 16, 12, 1, 8, 8, MAKE_ID('i', 'c', 'm', '#'), Indexed, 0, 1},
    {MAKE_ID('i', 'c', 'h', '#'), 1, 1, 48, 48, 1, 1, 1, MAKE_ID('i', 'c', 'h', '#'), OneBit, 0, 1},
    {MAKE_ID('i', 'c', 'h', '4'), 1, 0, 48, 48, 1, 4, 4, MAKE_ID('i', 'c', 'h', '#'), Indexed, 0, 1},
    {MAKE_ID('i', 'c', 'h', '8'), 1, 0, 48, 48, 1, 8, 8, MAKE_ID('i', 'c', 'h', '#'), Indexed, 0, 1},
    {MAKE_ID('i', 'h', '3', '2'), 1, 0, 48, 48, 4, 8, 32, MAKE_ID('h', '8', 'm', 'k'), RunLengthOrJpeg, 0, 1},
    {MAKE_ID('h', '8', 'm', 'k'), 0, 1, 48, 48, 1, 8, 8, 0, 0, 0, 1},
    {MAKE_ID('i', 't', '3', '2'), 1, 0, 128, 128, 4, 8, 32, MAKE_ID('t', '8', 'm', 'k'), RunLengthOrJpeg, 0, 1},
    {MAKE_ID('t', '8', 'm', 'k'), 0, 1, 128, 128, 1, 8, 8, 0, 0, 0, 1},
    {MAKE_ID('i', 'c', '0', '8'), 1, 0, 256, 256, 4, 8, 32, 0, RunLengthOrJpeg | FormatBit(EMBLEMPF_Png), 0, 1},
    {MAKE_ID('i', 'c', '0', '9'), 1, 0, 512, 512, 4, 8, 32, 0, RunLengthOrJpeg | FormatBit(EMBLEMPF_Png), 0, 1},
    // The newer types, which today's writers use.
    {MAKE_ID('i', 'c', '0', '4'), 1, 0, 16, 16, 4, 8, 32, 0, ArgbOrPng, 1, 1},
    {MAKE_ID('i', 'c', 's', 'b'), 1, 0, 18, 18, 4, 8, 32, 0, ArgbOrPng, 1, 1},
    {MAKE_ID('i', 'c', '0', '5'), 1, 0, 32, 32, 4, 8, 32, 0, ArgbOrPng, 1, 1},
    {MAKE_ID('i', 'c', 'p', '4'), 1, 0, 16, 16, 4, 8, 32, MAKE_ID('s', '8', 'm', 'k'), PngJpegOrRunLength, 1, 1},
    {MAKE_ID('i', 'c', 'p', '5'), 1, 0, 32, 32, 4, 8, 32, MAKE_ID('l', '8', 'm', 'k'), PngJpegOrRunLength, 1, 1},
    {MAKE_ID('i', 'c', 'p', '6'), 1, 0, 64, 64, 4, 8, 32, 0, PngOrJpeg, 1, 1},
    {MAKE_ID('i', 'c', '0', '7'), 1, 0, 128, 128, 4, 8, 32, 0, PngOrJpeg, 1, 1},
    {MAKE_ID('i', 'c', '1', '1'), 1, 0, 32, 32, 4, 8, 32, 0, PngOrJpeg, 1, 2},
    {MAKE_ID('i', 'c', 's', 'B'), 1, 0, 36, 36, 4, 8, 32, 0, PngOrJpeg, 1, 2},
    {MAKE_ID('i', 'c', '1', '2'), 1, 0, 64, 64, 4, 8, 32, 0, PngOrJpeg, 1, 2},
    {MAKE_ID('i', 'c', '1', '3'), 1, 0, 256, 256, 4, 8, 32, 0, PngOrJpeg, 1, 2},
    {MAKE_ID('i', 'c', '1', '4'), 1, 0, 512, 512, 4, 8, 32, 0, PngOrJpeg, 1, 2},
    {MAKE_ID('i', 'c', '1', '0'), 1, 0, 1024, 1024, 4, 8, 32, 0, PngOrJpeg, 1, 2},
    // Numbered after all of those: 24 x 24, and the same at twice the scale.
    {MAKE_ID('s', 'b', '2', '4'), 1, 0, 24, 24, 4, 8, 32, 0, PngOrJpeg, 2, 1},
    {MAKE_ID('S', 'B', '2', '4'), 1, 0, 48, 48, 4, 8, 32, 0, PngOrJpeg, 2, 2},
};

// The nested families: an element of one of these types holds elements of
// its own, as a file does after its header, for another state of the icon.
struct FamilyEntry {
    ULONG fe_Type;
    ULONG fe_Family;  // an EMBLEMFAM_ value
};
inline constexpr FamilyEntry FamilyCatalogue[] = {
    {MAKE_ID('s', 'l', 'c', 't'), EMBLEMFAM_Selected},
    {MAKE_ID('s', 'b', 't', 'p'), EMBLEMFAM_Template},
    {0xFDD92FA8, EMBLEMFAM_Dark},
};

constexpr bool DepthsAgree()
{
    for (const CatalogueEntry &e : ElementCatalogue)
        if (e.ce_Depth != e.ce_Channels * e.ce_BitsPerChannel)
            return false;
    return true;
}
static_assert(DepthsAgree(), "bits per pixel is channels times bits per channel");

BOOL ClassifyElement(ULONG type, ElementInfo *info);
// The EMBLEMFAM_ value of a family type, or EMBLEMFAM_Plain for any other.
ULONG FamilyOf(ULONG type);
ULONG MaskTypeFor(ULONG imageType);
// The scale a type's pictures are drawn at, 1 for a type the system does not know.
UWORD ScaleOf(ULONG type);
// Whether a type's payload may be a PNG: of two pictures of one size and
// depth in a file, such a one is the icon there, as it brings the PNG's
// colours as well as its pixels.
BOOL MayHoldPng(ULONG type);
