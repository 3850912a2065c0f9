// What the writer makes of a picture: the elements of each size and scale
// in each profile, in the order a file holds them (the classic kinds by
// size, then the newer by size).
#pragma once

#include "format/catalogue.h"
#include "format/emblem_attributes.h"

// How an element's payload is made from the picture.
enum : UWORD {
    CodeRunLength,          // red, green, blue planes of run-length packets
    CodeRunLengthWithWord,  // the same after four zero bytes (it32)
    CodeMask,               // the alpha, a byte a pixel
    CodeArgb,               // "ARGB", then alpha, red, green, blue planes
    CodePng,
    CodeOneBit,             // the picture's plane in black and white, then its mask plane
    CodeIndexed4,           // the 16-colour palette's indexes, two a byte
    CodeIndexed8,           // the 256-colour palette's indexes
};

constexpr UWORD ProfileBit(ULONG profile)
{
    return UWORD(1u << profile);
}
inline constexpr UWORD InLegacy = ProfileBit(EMBLEMPROFILE_Legacy);
inline constexpr UWORD InEveryAndLegacy = ProfileBit(EMBLEMPROFILE_Every) | InLegacy;
inline constexpr UWORD InAll = InEveryAndLegacy | ProfileBit(EMBLEMPROFILE_Modern);

struct WriteEntry {
    ULONG we_Type;
    UWORD we_Width;
    UWORD we_Height;
    UWORD we_Scale;  // 1 or 2; 0: either (ic10, 1024 x 1024)
    UWORD we_Coding;
    UWORD we_Profiles;
};

inline constexpr WriteEntry WriteCatalogue[] = {
    {MAKE_ID('i', 'c', 'm', '#'), 16, 12, 1, CodeOneBit, InLegacy},
    {MAKE_ID('i', 'c', 'm', '4'), 16, 12, 1, CodeIndexed4, InLegacy},
    {MAKE_ID('i', 'c', 'm', '8'), 16, 12, 1, CodeIndexed8, InLegacy},
    {MAKE_ID('i', 'c', 's', '#'), 16, 16, 1, CodeOneBit, InLegacy},
    {MAKE_ID('i', 'c', 's', '4'), 16, 16, 1, CodeIndexed4, InLegacy},
    {MAKE_ID('i', 'c', 's', '8'), 16, 16, 1, CodeIndexed8, InLegacy},
    {MAKE_ID('i', 's', '3', '2'), 16, 16, 1, CodeRunLength, InEveryAndLegacy},
    {MAKE_ID('s', '8', 'm', 'k'), 16, 16, 1, CodeMask, InEveryAndLegacy},
    {MAKE_ID('I', 'C', 'N', '#'), 32, 32, 1, CodeOneBit, InLegacy},
    {MAKE_ID('i', 'c', 'l', '4'), 32, 32, 1, CodeIndexed4, InLegacy},
    {MAKE_ID('i', 'c', 'l', '8'), 32, 32, 1, CodeIndexed8, InLegacy},
    {MAKE_ID('i', 'l', '3', '2'), 32, 32, 1, CodeRunLength, InEveryAndLegacy},
    {MAKE_ID('l', '8', 'm', 'k'), 32, 32, 1, CodeMask, InEveryAndLegacy},
    {MAKE_ID('i', 'c', 'h', '#'), 48, 48, 1, CodeOneBit, InLegacy},
    {MAKE_ID('i', 'c', 'h', '4'), 48, 48, 1, CodeIndexed4, InLegacy},
    {MAKE_ID('i', 'c', 'h', '8'), 48, 48, 1, CodeIndexed8, InLegacy},
    {MAKE_ID('i', 'h', '3', '2'), 48, 48, 1, CodeRunLength, InEveryAndLegacy},
    {MAKE_ID('h', '8', 'm', 'k'), 48, 48, 1, CodeMask, InEveryAndLegacy},
    {MAKE_ID('i', 't', '3', '2'), 128, 128, 1, CodeRunLengthWithWord, InEveryAndLegacy},
    {MAKE_ID('t', '8', 'm', 'k'), 128, 128, 1, CodeMask, InEveryAndLegacy},
    {MAKE_ID('i', 'c', '0', '4'), 16, 16, 1, CodeArgb, InAll},
    {MAKE_ID('i', 'c', '0', '5'), 32, 32, 1, CodeArgb, InAll},
    {MAKE_ID('i', 'c', '1', '1'), 32, 32, 2, CodePng, InAll},
    {MAKE_ID('i', 'c', '1', '2'), 64, 64, 2, CodePng, InAll},
    {MAKE_ID('i', 'c', '0', '7'), 128, 128, 1, CodePng, InAll},
    {MAKE_ID('i', 'c', '0', '8'), 256, 256, 1, CodePng, InAll},
    {MAKE_ID('i', 'c', '1', '3'), 256, 256, 2, CodePng, InAll},
    {MAKE_ID('i', 'c', '0', '9'), 512, 512, 1, CodePng, InAll},
    {MAKE_ID('i', 'c', '1', '4'), 512, 512, 2, CodePng, InAll},
    {MAKE_ID('i', 'c', '1', '0'), 1024, 1024, 0, CodePng, InAll},
};

// The most elements one picture becomes.
inline constexpr ULONG MostElementsOfOnePicture = 6;

inline constexpr ULONG TableOfContentsType = MAKE_ID('T', 'O', 'C', ' ');
inline constexpr ULONG DarkFamilyType = 0xFDD92FA8;

// An element no picture comes from and of none of the file's own
// structure (a version, a name, an info dictionary): what a write keeps as
// it is. Type 0 is none: it ends a list of such elements.
inline BOOL IsOtherElement(ULONG type)
{
    ElementInfo info;
    return type != 0 && !ClassifyElement(type, &info) && FamilyOf(type) == EMBLEMFAM_Plain &&
           type != TableOfContentsType && type != MAKE_ID('i', 'c', 'n', 's');
}

constexpr bool EntryHolds(const WriteEntry &entry, ULONG profile, ULONG width, ULONG height, ULONG scale)
{
    return (entry.we_Profiles & ProfileBit(profile)) && entry.we_Width == width && entry.we_Height == height &&
           (entry.we_Scale == 0 || entry.we_Scale == scale);
}

// Whether any element of the profile holds a picture of this size and scale.
constexpr bool ProfileHolds(ULONG profile, ULONG width, ULONG height, ULONG scale)
{
    for (const WriteEntry &e : WriteCatalogue)
        if (EntryHolds(e, profile, width, height, scale))
            return true;
    return false;
}

constexpr ULONG MostElementsOfASize()
{
    ULONG most = 0;
    for (const WriteEntry &e : WriteCatalogue) {
        ULONG n = 0;
        for (const WriteEntry &f : WriteCatalogue)
            n += EntryHolds(f, EMBLEMPROFILE_Legacy, e.we_Width, e.we_Height, e.we_Scale ? e.we_Scale : 1);
        most = n > most ? n : most;
    }
    return most;
}
static_assert(MostElementsOfASize() == MostElementsOfOnePicture);
