// The pictures a write makes elements of: those given, and those a fill
// makes of them.
#pragma once

#include "host/intuition.h"

enum : UBYTE {
    PictureGiven,   // an object given, written at its size and scale
    PictureSource,  // an object given only to make others of (of a size no element holds)
    PictureMade,    // made by the fill of the picture pw_Source, or that picture again at another scale
};

struct PictureToWrite {
    Object *pw_Object;  // NULL for one made, and for a PNG given alone
    ULONG pw_Scale;
    ULONG pw_Family;  // 0 plain or 1 dark
    const UBYTE *pw_Png;
    ULONG pw_PngLength;
    ULONG pw_Width;
    ULONG pw_Height;
    UBYTE *pw_Pixels;  // ARGB, read back once the pictures are known to fit
    UBYTE pw_Role;
    BOOL pw_OwnsPixels;  // a made picture of another's size shares pixels made once
    ULONG pw_Source;     // of a made picture: the index of the one it is made of
    ULONG pw_Depth;      // of one given: its object's bits a pixel
    UBYTE *pw_Encoded;   // with EMBLEMW_Smallest: its PNG encoding, kept for a picture of the same pixels
    ULONG pw_EncodedLength;
};

// An element made, its header then its payload, with what it was made of.
struct ElementToWrite {
    ULONG ew_Type;
    ULONG ew_Family;
    UBYTE *ew_Block;
    ULONG ew_Length;
    const void *ew_Identity;  // the picture it was made of (IdentityOf); NULL for one kept as it is
    const UBYTE *ew_Png;      // the PNG offered with it, if any
    UWORD ew_Coding;
    BOOL ew_AsGiven;  // a PNG element whose payload is the PNG offered, as it is
};

// Two pictures whose elements are the same bytes: one object, one PNG
// given alone, or pixels made once, at two scales.
inline const void *IdentityOf(const PictureToWrite &picture)
{
    if (picture.pw_Object)
        return picture.pw_Object;
    return picture.pw_Png ? static_cast<const void *>(picture.pw_Png) : picture.pw_Pixels;
}
