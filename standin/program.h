// A program's view of the platform: the libraries it opens at start and
// closes at exit, as any program on the platform does.
#pragma once

#include "host/graphics.h"
#include "host/intuition.h"
#include "host/utility.h"
#include "standin/platform.h"

namespace standin {

class ProgramInterfaces {
public:
    ProgramInterfaces();
    ~ProgramInterfaces();
    ProgramInterfaces(const ProgramInterfaces &) = delete;
    ProgramInterfaces &operator=(const ProgramInterfaces &) = delete;

    bool ok() const;

    ExecProgramIFace *IExec;
    DOSProgramIFace *IDOS = nullptr;
    IntuitionProgramIFace *IIntuition = nullptr;
    DataTypesProgramIFace *IDataTypes = nullptr;
    UtilityIFace *IUtility = nullptr;
    GraphicsIFace *IGraphics = nullptr;

private:
    Library *DOSBase = nullptr;
    Library *IntuitionBase = nullptr;
    Library *DataTypesBase = nullptr;
    Library *UtilityBase = nullptr;
    Library *GfxBase = nullptr;
};

}  // namespace standin
