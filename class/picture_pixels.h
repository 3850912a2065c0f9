// A written picture's size and pixels, read only where an element needs
// them: a PNG given alone is decoded by the platform's PNG datatype only
// then, and never where it is only stored.
#pragma once

#include "class/class_base.h"
#include "class/write_pictures.h"

// Its size from its object's header, or from a PNG's own; its depth too.
// 0, or the cause (EMBLEMWC_NoPixels, EMBLEMWC_ZeroSize).
ULONG ReadPictureSize(ClassBase *base, PictureToWrite *picture);

// The ARGB pixels of pictures[index], read once (a picture the fill made
// at another's size shares that one's): 0, ERROR_NO_FREE_STORE, or a
// failure with its cause in *cause (EMBLEMWC_NoPixels; EMBLEMWC_PngUndecodable
// with the datatype's code).
ULONG LoadPixels(ClassBase *base, PictureToWrite *pictures, ULONG index, ULONG *cause);

// A picture read a row at a time, never copied whole: from its pixels when
// they are read already, else from its object or its PNG decoded.
struct PictureRows {
    const PictureToWrite *pr_Picture;
    Object *pr_Object;
    BOOL pr_Decoded;  // pr_Object is the PNG datatype's, disposed of on closing
    UBYTE *pr_Row;    // the row read last
};

// 0, ERROR_NO_FREE_STORE, or a failure with its cause, as LoadPixels.
ULONG OpenPictureRows(ClassBase *base, const PictureToWrite *picture, PictureRows *rows, ULONG *cause);
// Row y of ARGB pixels into *row: 0, or the failure and cause, as LoadPixels.
ULONG ReadPictureRow(ClassBase *base, PictureRows *rows, ULONG y, const UBYTE **row, ULONG *cause);
void ClosePictureRows(ClassBase *base, PictureRows *rows);
