#include "standin/program.h"

namespace standin {

template <typename I>
static I *OpenForProgram(ExecIFace *IExec, CONST_STRPTR name, Library *&library)
{
    library = IExec->OpenLibrary(name, 52);
    return reinterpret_cast<I *>(IExec->GetInterface(library, "main", 1, nullptr));
}

ProgramInterfaces::ProgramInterfaces() : IExec(Exec())
{
    IDOS = OpenForProgram<DOSProgramIFace>(IExec, "dos.library", DOSBase);
    IIntuition = OpenForProgram<IntuitionProgramIFace>(IExec, "intuition.library", IntuitionBase);
    IDataTypes = OpenForProgram<DataTypesProgramIFace>(IExec, "datatypes.library", DataTypesBase);
    IUtility = OpenForProgram<UtilityIFace>(IExec, "utility.library", UtilityBase);
    IGraphics = OpenForProgram<GraphicsIFace>(IExec, "graphics.library", GfxBase);
}

ProgramInterfaces::~ProgramInterfaces()
{
    IExec->DropInterface(IGraphics);
    IExec->CloseLibrary(GfxBase);
    IExec->DropInterface(IUtility);
    IExec->CloseLibrary(UtilityBase);
    IExec->DropInterface(IDataTypes);
    IExec->CloseLibrary(DataTypesBase);
    IExec->DropInterface(IIntuition);
    IExec->CloseLibrary(IntuitionBase);
    IExec->DropInterface(IDOS);
    IExec->CloseLibrary(DOSBase);
}

bool ProgramInterfaces::ok() const
{
    return IDOS && IIntuition && IDataTypes && IUtility && IGraphics;
}

}  // namespace standin
