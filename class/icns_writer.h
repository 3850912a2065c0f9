// DTM_WRITE in the class's own format: the object's picture, and those the
// write's tags name, laid out as an icns file and written to the handle.
#pragma once

#include "class/class_base.h"

// 0, or the code for IoErr; nothing is written before every element is
// made, so a failure of a picture leaves the file untouched. Each picture
// of the class, the object's own and those the tags name, brings its
// element's scale and the PNG it was decoded from.
ULONG WriteIcns(Class *cl, Object *o, const dtWrite *message);
