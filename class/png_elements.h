// Which bytes a PNG element of a picture holds: those of an element made
// already of the same picture, the PNG offered as it is, or an encoding.
#pragma once

#include "class/class_base.h"
#include "class/deflate.h"
#include "class/write_pictures.h"

struct PngCoders {
    DeflateCompressor *pc_Compressor;
    DeflateCompressor *pc_Trial;  // with pc_Smallest: the fast one each filter strategy is tried by
    BOOL pc_Smallest;
};

// The element of pictures[index] into element (ew_Block, ew_Length,
// ew_AsGiven; its header left to the caller). The PNG offered is stored
// where it is whole and valid (PngIsWhole for a PNG given alone, else
// PngHoldsPicture), with pc_Smallest only where an encoding is no smaller;
// a picture of the same pixels as one encoded already is not encoded
// again. 0, ERROR_NO_FREE_STORE, or LoadPixels' failure and cause.
ULONG MakePngElement(ClassBase *base, PictureToWrite *pictures, ULONG index, const ElementToWrite *made, ULONG madeCount,
                     const PngCoders *coders, ElementToWrite *element, ULONG *cause);
