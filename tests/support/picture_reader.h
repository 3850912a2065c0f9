// Loads a picture through NewDTObjectA as a program does, reads back what
// the object holds as RGBA, and disposes of it.
#pragma once

#include <string>
#include <vector>

#include "host/datatypes.h"
#include "standin/classes.h"
#include "standin/program.h"

namespace testing_support {

struct Picture {
    Object *object = nullptr;  // NULL when the load failed
    LONG code = 0;             // IoErr after a failed load
    ULONG cause = 0;           // with 2008: why, an EMBLEMIC_ value
    BitMapHeader header{};
    ULONG numColors = 0;
    std::vector<ColorRegister> colours;
    std::vector<ULONG> cregs;
    std::vector<uint8_t> rgba;
    standin::PictureState state{};
    ULONG elementType = 0;  // the class's own attributes
    ULONG payloadFormat = 0;
};

// Object is disposed of before this returns; its pointer only says whether
// the load succeeded.
// headerOnly: with EMBLEMA_HeaderOnly, so rgba stays empty.
Picture ReadPicture(standin::ProgramInterfaces &program, const std::string &path, ULONG index = 0, bool headerOnly = false);
std::vector<uint8_t> ReadRgba(standin::ProgramInterfaces &program, Object *o, const BitMapHeader &header);

}  // namespace testing_support
