// Booting: the stand-in's libraries, each with one "main" interface whose
// vectors call the stand-in's services.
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
Class *pictureClass = nullptr;

Library *NewLibrary(CONST_STRPTR name, UWORD version)
{
    auto base = static_cast<Library *>(std::calloc(1, sizeof(Library)));
    base->lib_Node.ln_Type = NT_LIBRARY;
    base->lib_Node.ln_Name = const_cast<STRPTR>(name);
    base->lib_Version = version;
    return base;
}

ExecProgramIFace *MakeExec(Library *base)
{
    auto i = NewInterface<ExecProgramIFace>(base, 1);
    i->vAllocVec = [](ExecIFace *, ULONG size, ULONG flags) { return AllocVec(size, flags); };
    i->vFreeVec = [](ExecIFace *, APTR block) { FreeVec(block); };
    i->vCopyMem = [](ExecIFace *, const void *s, APTR d, ULONG n) { CopyMem(s, d, n); };
    i->vOpenLibrary = [](ExecIFace *, CONST_STRPTR name, ULONG version) { return OpenLibrary(name, version); };
    i->vCloseLibrary = [](ExecIFace *, Library *library) { return CloseLibrary(library); };
    i->vGetInterface = [](ExecIFace *, Library *library, CONST_STRPTR name, ULONG version, TagItem *tags) {
        return GetInterface(library, name, version, tags);
    };
    i->vDropInterface = [](ExecIFace *, Interface *iface) { DropInterface(iface); };
    i->vRemove = [](ExecIFace *, Node *node) { Remove(node); };
    i->vDeleteLibrary = [](ExecIFace *, Library *library) { DeleteLibrary(library); };
    i->vRemLibrary = [](ExecProgramIFace *, Library *library) { return RemLibrary(library); };
    return i;
}

Interface *MakeDOS(Library *base)
{
    auto i = NewInterface<DOSProgramIFace>(base, 1);
    i->vRead = [](DOSIFace *, BPTR f, APTR b, LONG n) { return Read(f, b, n); };
    i->vChangeFilePosition = [](DOSIFace *, BPTR f, QUAD p, LONG m) { return ChangeFilePosition(f, p, m); };
    i->vIoErr = [](DOSIFace *) { return IoErr(); };
    i->vSetIoErr = [](DOSIFace *, LONG code) { return SetIoErr(code); };
    i->vFilePart = [](DOSIFace *, CONST_STRPTR path) { return FilePart(path); };
    i->vGetFilePosition = [](DOSIFace *, BPTR f) { return GetFilePosition(f); };
    i->vGetFileSize = [](DOSIFace *, BPTR f) { return GetFileSize(f); };
    i->vOpen = [](DOSProgramIFace *, CONST_STRPTR name, LONG mode) { return Open(name, mode); };
    i->vClose = [](DOSProgramIFace *, BPTR f) { return Close(f); };
    i->vFault = [](DOSProgramIFace *, LONG code, CONST_STRPTR header, STRPTR buffer, LONG length) {
        return Fault(code, header, buffer, length);
    };
    return i;
}

Interface *MakeIntuition(Library *base)
{
    auto i = NewInterface<IntuitionIFace>(base, 1);
    i->vMakeClass = [](IntuitionIFace *, ClassID id, ClassID superId, Class *super, UWORD size, ULONG flags) {
        return MakeClass(id, superId, super, size, flags);
    };
    i->vAddClass = [](IntuitionIFace *, Class *cl) { AddClass(cl); };
    i->vFreeClass = [](IntuitionIFace *, Class *cl) { return FreeClass(cl); };
    i->vNewObjectA = [](IntuitionIFace *, Class *cl, ClassID id, TagItem *tags) { return NewObjectA(cl, id, tags); };
    i->vDisposeObject = [](IntuitionIFace *, Object *o) { DisposeObject(o); };
    i->vIDoMethodA = [](IntuitionIFace *, Object *o, Msg msg) { return DoMethodA(o, msg); };
    i->vIDoSuperMethodA = [](IntuitionIFace *, Class *cl, Object *o, Msg msg) { return DoSuperMethodA(cl, o, msg); };
    i->vICoerceMethodA = [](IntuitionIFace *, Class *cl, Object *o, Msg msg) { return CoerceMethodA(cl, o, msg); };
    return i;
}

Interface *MakeUtility(Library *base)
{
    auto i = NewInterface<UtilityIFace>(base, 1);
    i->vGetTagData = [](UtilityIFace *, Tag tag, IPTR value, const TagItem *list) { return GetTagData(tag, value, list); };
    return i;
}

Interface *MakeDataTypes(Library *base)
{
    auto i = NewInterface<DataTypesProgramIFace>(base, 1);
    i->vGetDTAttrsA = [](DataTypesIFace *, Object *o, TagItem *attrs) { return GetDTAttrsA(o, attrs); };
    i->vSetDTAttrsA = [](DataTypesIFace *, Object *o, Window *w, Requester *r, TagItem *attrs) {
        return SetDTAttrsA(o, w, r, attrs);
    };
    i->vNewDTObjectA = [](DataTypesIFace *, CONST_STRPTR name, TagItem *attrs) { return NewDTObjectA(name, attrs); };
    i->vDisposeDTObject = [](DataTypesIFace *, Object *o) { DisposeDTObject(o); };
    i->vGetDTString = [](DataTypesProgramIFace *, ULONG id) { return GetDTString(id); };
    return i;
}

Interface *MakeGraphics(Library *base)
{
    auto i = NewInterface<GraphicsIFace>(base, 1);
    i->vAllocBitMap = [](GraphicsIFace *, ULONG w, ULONG h, ULONG d, ULONG f, BitMap *b) { return AllocBitMap(w, h, d, f, b); };
    i->vFreeBitMap = [](GraphicsIFace *, BitMap *b) { FreeBitMap(b); };
    i->vAllocRaster = [](GraphicsIFace *, ULONG w, ULONG h) { return AllocRaster(w, h); };
    i->vFreeRaster = [](GraphicsIFace *, PLANEPTR p, ULONG w, ULONG h) { FreeRaster(p, w, h); };
    return i;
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
    {"dos.library", "dos.library", MakeDOS},
    {"intuition.library", "intuition.library", MakeIntuition},
    {"utility.library", "utility.library", MakeUtility},
    {"datatypes.library", "datatypes.library", MakeDataTypes},
    {"graphics.library", "graphics.library", MakeGraphics},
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
    ClearFaults();
    ClearJournal();
    BootClasses();
    dataTypesClass = MakeDataTypesClass();
    pictureClass = MakePictureClass(dataTypesClass);

    Library *execBase = NewLibrary("exec.library", StandardVersion);
    execInterface = MakeExec(execBase);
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
    FreeClass(pictureClass);
    FreeClass(dataTypesClass);
    ShutdownClasses();
    ClearFaults();
    return allGone;
}

}  // namespace standin
