// The picture class: a public subclass of "picture.datatype" that loads
// the picture when an object is made.
#pragma once

#include "class/class_base.h"

Class *InitClass(ClassBase *base);
BOOL ExitClass(ClassBase *base, Class *cl);
IPTR ClassDispatcher(Class *cl, Object *o, Msg msg);
