// The picture class: a public subclass of "picture.datatype" that loads
// the picture when an object is made.
#pragma once

#include "class/class_base.h"
#include "format/emblem_attributes.h"

Class *InitClass(ClassBase *base);
BOOL ExitClass(ClassBase *base, Class *cl);
IPTR ClassDispatcher(Class *cl, Object *o, Msg msg);

// What an object of the class brings to a write: the scale of the element
// it was loaded from (1 for one made from pixels) and the PNG payload it
// was decoded from (NULL: none). FALSE for an object of another class.
BOOL OwnPictureOf(Class *cl, Object *o, ULONG *scale, const UBYTE **png, ULONG *pngLength);

// The element an object of the class was loaded from, and whether the
// object holds its pixels (it was no header-only load); FALSE for one made
// from pixels or of another class.
BOOL LoadedElementOf(Class *cl, Object *o, EmblemElement *element, BOOL *holdsPixels);
