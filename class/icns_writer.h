// DTM_WRITE in the class's own format: the object's picture, and those the
// write's tags name, laid out as an icns file and written to the handle.
#pragma once

#include "class/class_base.h"

// What the object brings of its own: its picture's scale unless the tags
// say otherwise, and the PNG it was loaded from (NULL: none).
struct OwnPicture {
    ULONG op_Scale;
    const UBYTE *op_Png;
    ULONG op_PngLength;
};

// 0, or the code for IoErr; nothing is written before every element is
// made, so a failure of a picture leaves the file untouched.
ULONG WriteIcns(Class *cl, Object *o, const dtWrite *message, const OwnPicture *own);
