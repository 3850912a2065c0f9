#include "class/library.h"

#include "class/deflate.h"
#include "class/emblem_class.h"
#include "class/version.h"

Library *OpenJPEGBase = nullptr;
OpenJPEGIFace *IOpenJPEG = nullptr;

static char LibraryName[] = "emblem.datatype";
static char IdString[] = EMBLEM_ID_TEXT "\r\n";
[[gnu::used]] static const char VersionString[] = "$VER: " EMBLEM_ID_TEXT;

static const UWORD LibraryVersion = EMBLEM_VERSION;
static const UWORD LibraryRevision = EMBLEM_REVISION;
static const ULONG SystemLibraryVersion = 52;

template <typename F>
static APTR Vector(F function)
{
    return reinterpret_cast<APTR>(function);
}
static const APTR EmptySlot = nullptr;
static const APTR EndOfVectors = reinterpret_cast<APTR>(IPTR(-1));

static const APTR ManagerVectors[] = {
    Vector(LibObtain), Vector(LibRelease), EmptySlot, EmptySlot, Vector(LibOpen),
    Vector(LibClose),  Vector(LibExpunge), EmptySlot, EndOfVectors,
};

static const APTR MainVectors[] = {
    Vector(LibObtain), Vector(LibRelease), EmptySlot, EmptySlot, Vector(ObtainEngine), EndOfVectors,
};

static const TagItem ManagerTags[] = {
    {MIT_Name, TagValue("__library")},
    {MIT_VectorTable, TagValue(ManagerVectors)},
    {MIT_Version, 1},
    {TAG_DONE, 0},
};

static const TagItem MainTags[] = {
    {MIT_Name, TagValue("main")},
    {MIT_VectorTable, TagValue(MainVectors)},
    {MIT_Version, 1},
    {TAG_DONE, 0},
};

static const TagItem *const InterfaceList[] = {ManagerTags, MainTags, nullptr};

static const TagItem CreationTags[] = {
    {CLT_DataSize, sizeof(ClassBase)},
    {CLT_InitFunc, TagValue(Vector(LibInit))},
    {CLT_Interfaces, TagValue(InterfaceList)},
    {TAG_DONE, 0},
};

[[gnu::used]] const Resident EmblemResident = {
    RTC_MATCHWORD,
    &EmblemResident,
    &EmblemResident + 1,
    RTF_AUTOINIT | RTF_NATIVE,
    LibraryVersion,
    NT_LIBRARY,
    0,
    LibraryName,
    IdString,
    CreationTags,
};

static ClassBase *BaseOfInterface(Interface *Self)
{
    return reinterpret_cast<ClassBase *>(Self->Data.LibBase);
}

Library *LibInit(Library *base, BPTR segList, ExecIFace *exec)
{
    auto classBase = reinterpret_cast<ClassBase *>(base);
    base->lib_Node.ln_Type = NT_LIBRARY;
    base->lib_Node.ln_Pri = 0;
    base->lib_Node.ln_Name = LibraryName;
    base->lib_Flags = LIBF_SUMUSED | LIBF_CHANGED;
    base->lib_Version = LibraryVersion;
    base->lib_Revision = LibraryRevision;
    base->lib_IdString = IdString;
    classBase->IExec = exec;
    classBase->SegList = segList;
    InitDeflate(exec);

    if (!OpenSystemLibraries(classBase)) {
        CloseSystemLibraries(classBase);
        return nullptr;
    }
    classBase->DTClass = InitClass(classBase);
    if (!classBase->DTClass) {
        CloseSystemLibraries(classBase);
        return nullptr;
    }
    return base;
}

template <typename I>
static bool OpenSystemLibrary(ExecIFace *IExec, CONST_STRPTR name, Library *&library, I *&iface)
{
    library = IExec->OpenLibrary(name, SystemLibraryVersion);
    iface = reinterpret_cast<I *>(IExec->GetInterface(library, "main", 1, nullptr));
    return iface != nullptr;
}

BOOL OpenSystemLibraries(ClassBase *base)
{
    ExecIFace *IExec = base->IExec;
    if (!OpenSystemLibrary(IExec, "dos.library", base->DOSBase, base->IDOS) ||
        !OpenSystemLibrary(IExec, "intuition.library", base->IntuitionBase, base->IIntuition) ||
        !OpenSystemLibrary(IExec, "utility.library", base->UtilityBase, base->IUtility) ||
        !OpenSystemLibrary(IExec, "datatypes.library", base->DataTypesBase, base->IDataTypes) ||
        !OpenSystemLibrary(IExec, "graphics.library", base->GfxBase, base->IGraphics))
        return FALSE;

    // The codec is optional: without it JPEG 2000 elements are refused.
    if (!OpenSystemLibrary(IExec, "openjpeg.library", OpenJPEGBase, IOpenJPEG)) {
        IExec->CloseLibrary(OpenJPEGBase);
        OpenJPEGBase = nullptr;
    }
    return TRUE;
}

void CloseSystemLibraries(ClassBase *base)
{
    ExecIFace *IExec = base->IExec;
    IExec->DropInterface(IOpenJPEG);
    IExec->CloseLibrary(OpenJPEGBase);
    IExec->DropInterface(base->IGraphics);
    IExec->CloseLibrary(base->GfxBase);
    IExec->DropInterface(base->IDataTypes);
    IExec->CloseLibrary(base->DataTypesBase);
    IExec->DropInterface(base->IUtility);
    IExec->CloseLibrary(base->UtilityBase);
    IExec->DropInterface(base->IIntuition);
    IExec->CloseLibrary(base->IntuitionBase);
    IExec->DropInterface(base->IDOS);
    IExec->CloseLibrary(base->DOSBase);
}

Library *LibOpen(LibraryManagerInterface *Self, ULONG version)
{
    ClassBase *base = BaseOfInterface(Self);
    if (version > LibraryVersion)
        return nullptr;
    base->LibNode.lib_OpenCnt++;
    return &base->LibNode;
}

APTR LibClose(LibraryManagerInterface *Self)
{
    BaseOfInterface(Self)->LibNode.lib_OpenCnt--;
    return nullptr;
}

APTR LibExpunge(LibraryManagerInterface *Self)
{
    ClassBase *base = BaseOfInterface(Self);
    // While the library is open, or its class still in use, the base and
    // the code must stay: only mark the library for a later expunge.
    if (base->LibNode.lib_OpenCnt != 0 || !ExitClass(base, base->DTClass)) {
        base->LibNode.lib_Flags |= LIBF_DELEXP;
        return nullptr;
    }
    BPTR segList = base->SegList;
    ExecIFace *IExec = base->IExec;
    CloseSystemLibraries(base);
    IExec->Remove(&base->LibNode.lib_Node);
    IExec->DeleteLibrary(&base->LibNode);
    return reinterpret_cast<APTR>(segList);
}

ULONG LibObtain(Interface *Self)
{
    return Self->Data.RefCount++;
}

ULONG LibRelease(Interface *Self)
{
    return Self->Data.RefCount--;
}

Class *ObtainEngine(DTClassIFace *Self)
{
    return BaseOfInterface(Self)->DTClass;
}
