// A class whose library base is wired to the stand-in, for calling the
// system's routines directly; its superclass is "picture.datatype".
#pragma once

#include "library/class_base.h"
#include "standin/program.h"

namespace testing_support {

struct WiredClass {
    explicit WiredClass(standin::ProgramInterfaces &program);

    // A picture object over the named file, made as a program that names
    // its class makes one.
    Object *NewPicture(const std::string &path);

    ClassBase base{};
    Class cl{};
    standin::ProgramInterfaces &program;
};

}  // namespace testing_support
