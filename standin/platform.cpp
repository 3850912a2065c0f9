// Booting: the stand-in's libraries, each with the "main" interface that
// its own part makes.
#include <cstdlib>
#include <cstring>
#include <vector>

#include "host/graphics.h"
#include "host/utility.h"
#include "standin/classes.h"
#include "standin/codec.h"
#include "standin/internal.h"
#include "standin/libraries.h"
#include "standin/platform.h"
#include "standin/services.h"

#ifndef EMBLEM_LIBS_DIR
#define EMBLEM_LIBS_DIR ""
#endif
#ifndef EMBLEM_DESCRIPTORS_DIR
#define EMBLEM_DESCRIPTORS_DIR ""
#endif

namespace standin {
namespace {

const UWORD StandardVersion = 52;

struct ResidentLibrary {
    Library *base;
    Interface *iface;
};

std::vector<ResidentLibrary> residents;
ExecProgramIFace *execInterface = nullptr;
Class *dataTypesClass = nullptr;

Library *NewLibrary(CONST_STRPTR name, UWORD version)
{
    auto base = static_cast<Library *>(std::calloc(1, sizeof(Library)));
    base->lib_Node.ln_Type = NT_LIBRARY;
    base->lib_Node.ln_Name = const_cast<STRPTR>(name);
    base->lib_Version = version;
    return base;
}

// The superclass library holds no operations of its own beyond the class.
Interface *MakeNothing(Library *)
{
    return nullptr;
}

struct LibraryRecipe {
    const char *name;      // the node name; opened as "datatypes/picture.datatype" and so on
    const char *bootName;  // the name a boot option uses
    Interface *(*makeInterface)(Library *);
};

const LibraryRecipe Recipes[] = {
    {"dos.library", "dos.library", MakeDOSInterface},
    {"intuition.library", "intuition.library", MakeIntuitionInterface},
    {"utility.library", "utility.library", MakeUtilityInterface},
    {"datatypes.library", "datatypes.library", MakeDataTypesInterface},
    {"graphics.library", "graphics.library", MakeGraphicsInterface},
    {"picture.datatype", "datatypes/picture.datatype", MakeNothing},
    {"png.datatype", "datatypes/png.datatype", MakePngDataTypeInterface},
};

UWORD VersionOf(const BootOptions &options, const char *name)
{
    auto found = options.libraryVersions.find(name);
    return found == options.libraryVersions.end() ? StandardVersion : found->second;
}

void AddResident(Library *base, Interface *iface)
{
    residents.push_back({base, iface});
    AddResidentLibrary(base, iface);
}

}  // namespace

ULONG ObtainInterface(Interface *Self)
{
    return Self->Data.RefCount++;
}

ULONG ReleaseInterface(Interface *Self)
{
    return Self->Data.RefCount--;
}

ExecProgramIFace *Exec()
{
    return execInterface;
}

ExecIFace *ExecInterface()
{
    return execInterface;
}

void Boot(const BootOptions &options)
{
    SetMemorySize(options.memorySize);
    SetLibsDirectory(options.libsDirectory.empty() ? EMBLEM_LIBS_DIR : options.libsDirectory);
    LoadDescriptors(options.descriptorsDirectory.empty() ? EMBLEM_DESCRIPTORS_DIR : options.descriptorsDirectory);
    ArmTestRig(options.testRig);
    ClearFaults();
    ClearJournal();
    BootClasses();
    dataTypesClass = MakeDataTypesClass();
    MakePictureClass(dataTypesClass);

    Library *execBase = NewLibrary("exec.library", StandardVersion);
    execInterface = MakeExecInterface(execBase);
    AddResident(execBase, execInterface);
    for (const LibraryRecipe &recipe : Recipes) {
        const UWORD version = VersionOf(options, recipe.bootName);
        if (version == 0)
            continue;
        Library *base = NewLibrary(recipe.name, version);
        AddResident(base, recipe.makeInterface(base));
    }
    const UWORD codecVersion = VersionOf(options, "openjpeg.library");
    if (codecVersion != 0) {
        Library *base = NewLibrary("openjpeg.library", codecVersion);
        AddResident(base, options.openJpegInterfaceVersion ? MakeOpenJpegInterface(base, options.openJpegInterfaceVersion)
                                                           : nullptr);
    }
}

bool Shutdown()
{
    const bool allGone = RemoveAllLibraries();
    for (ResidentLibrary &resident : residents) {
        std::free(resident.iface);
        std::free(resident.base);
    }
    residents.clear();
    execInterface = nullptr;
    FreePngClass();
    FreePictureClass();
    FreeClass(dataTypesClass);
    ShutdownClasses();
    ClearFaults();
    return allGone;
}

}  // namespace standin
