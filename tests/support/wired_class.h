// A class whose library base is wired to the stand-in, for calling the
// system's routines directly; its superclass is "picture.datatype".
#pragma once

#include "format/catalogue.h"
#include "class/class_base.h"
#include "standin/program.h"

namespace testing_support {

struct WiredClass {
    explicit WiredClass(standin::ProgramInterfaces &program);

    // A picture object over the named file, made as a program that names
    // its class makes one.
    Object *NewPicture(const std::string &path);
    // The same, with its header filled as the load driver fills it for a
    // picture of that size.
    Object *NewPicture(const std::string &path, UWORD width, UWORD height, BitMapHeader **header);
    BitMapHeader *HeaderOf(Object *o);

    ClassBase base{};
    Class cl{};
    standin::ProgramInterfaces &program;
};

// The record the load driver hands a decoder: the type's catalogue entry
// and the payload.
ElementInfo ElementWithPayload(ULONG type, UBYTE *payload, ULONG length);

}  // namespace testing_support
