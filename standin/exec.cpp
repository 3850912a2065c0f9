// exec's library list: the stand-in's own libraries, and library files
// loaded from the libs directory when they are first opened.
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <strings.h>
#include <mutex>
#include <sys/stat.h>
#include <vector>

#include "standin/platform.h"
#include "standin/internal.h"
#include "standin/libraries.h"
#include "standin/services.h"

namespace standin {
namespace {

struct LibraryEntry {
    Library *base;
    std::vector<Interface *> interfaces;
    LibraryManagerInterface *manager;  // libraries loaded from a file only
    Interface **loadedInterfaces;
    bool inList;
};

// Library calls may nest (an init opens libraries), and exec runs them one
// at a time, as the libraries' own counts expect.
std::recursive_mutex libraryLock;
std::vector<LibraryEntry *> entries;
std::string libsDirectory;

LibraryEntry *EntryOf(const Library *library)
{
    for (LibraryEntry *entry : entries)
        if (entry->base == library)
            return entry;
    return nullptr;
}

LibraryEntry *FindInList(CONST_STRPTR name)
{
    CONST_STRPTR nodeName = FilePart(name);
    for (LibraryEntry *entry : entries)
        if (entry->inList && entry->base->lib_Node.ln_Name && std::strcmp(entry->base->lib_Node.ln_Name, nodeName) == 0)
            return entry;
    return nullptr;
}

// The platform's file names ignore case: "datatypes/x.datatype" is found in
// "Classes/DataTypes/" as it is in "libs/datatypes/".
std::string FindIgnoringCase(const std::string &directory, const std::string &relative)
{
    std::string path = directory;
    size_t start = 0;
    while (start <= relative.size()) {
        const size_t slash = std::min(relative.find('/', start), relative.size());
        const std::string component = relative.substr(start, slash - start);
        std::string found = path + "/" + component;
        std::error_code error;
        if (!std::filesystem::exists(found, error)) {
            for (const auto &entry : std::filesystem::directory_iterator(path, error)) {
                const std::string candidate = entry.path().filename().string();
                if (strcasecmp(candidate.c_str(), component.c_str()) == 0)
                    found = entry.path().string();
            }
        }
        path = found;
        start = slash + 1;
    }
    return path;
}

LibraryEntry *LoadFromDisk(CONST_STRPTR name)
{
    if (libsDirectory.empty() || std::strstr(name, ".."))
        return nullptr;
    const std::string path = FindIgnoringCase(libsDirectory, name);
    struct stat info;
    if (::stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode))
        return nullptr;
    LoadedLibrary loaded;
    if (!LoadLibraryFile(path, &loaded, ExecInterface()))
        return nullptr;
    auto entry = new LibraryEntry{loaded.base, {}, loaded.manager, loaded.interfaces, true};
    for (Interface **i = loaded.interfaces; *i; i++)
        entry->interfaces.push_back(*i);
    entries.push_back(entry);
    Record(std::string("LoadLibrary ") + name);
    return entry;
}

std::string NameOf(const Library *library)
{
    return library->lib_Node.ln_Name ? library->lib_Node.ln_Name : "?";
}

}  // namespace

void SetLibsDirectory(const std::string &directory)
{
    libsDirectory = directory;
}

void AddResidentLibrary(Library *base, Interface *mainInterface)
{
    std::lock_guard<std::recursive_mutex> guard(libraryLock);
    auto entry = new LibraryEntry{base, {}, nullptr, nullptr, true};
    if (mainInterface)
        entry->interfaces.push_back(mainInterface);
    entries.push_back(entry);
}

Library *OpenLibrary(CONST_STRPTR name, ULONG version)
{
    std::lock_guard<std::recursive_mutex> guard(libraryLock);
    LibraryEntry *entry = FindInList(name);
    if (!entry)
        entry = LoadFromDisk(name);
    if (!entry || entry->base->lib_Version < version) {
        Record(std::string("OpenLibrary ") + name + " failed");
        return nullptr;
    }
    Library *opened = entry->base;
    if (entry->manager) {
        opened = entry->manager->Open(version);
    } else {
        opened->lib_OpenCnt++;
    }
    Record(std::string("OpenLibrary ") + name + (opened ? "" : " failed"));
    return opened;
}

APTR CloseLibrary(Library *library)
{
    if (!library)
        return nullptr;
    std::lock_guard<std::recursive_mutex> guard(libraryLock);
    LibraryEntry *entry = EntryOf(library);
    if (!entry)
        Fatal("CloseLibrary of a library that is not known");
    Record("CloseLibrary " + NameOf(library));
    if (entry->manager)
        return entry->manager->Close();
    if (library->lib_OpenCnt == 0)
        Fatal("CloseLibrary of a library that is not open");
    library->lib_OpenCnt--;
    return nullptr;
}

Interface *GetInterface(Library *library, CONST_STRPTR name, ULONG version, TagItem *)
{
    if (!library)
        return nullptr;
    std::lock_guard<std::recursive_mutex> guard(libraryLock);
    LibraryEntry *entry = EntryOf(library);
    if (!entry)
        return nullptr;
    for (Interface *iface : entry->interfaces) {
        if (std::strcmp(iface->Data.Link.ln_Name, name) == 0 && iface->Data.Version >= version) {
            iface->Obtain();
            Record("GetInterface " + NameOf(library));
            return iface;
        }
    }
    return nullptr;
}

void DropInterface(Interface *iface)
{
    if (!iface)
        return;
    std::lock_guard<std::recursive_mutex> guard(libraryLock);
    Record("DropInterface " + NameOf(iface->Data.LibBase));
    iface->Release();
}

void Remove(Node *node)
{
    std::lock_guard<std::recursive_mutex> guard(libraryLock);
    for (LibraryEntry *entry : entries)
        if (&entry->base->lib_Node == node)
            entry->inList = false;
}

void DeleteLibrary(Library *library)
{
    std::lock_guard<std::recursive_mutex> guard(libraryLock);
    LibraryEntry *entry = EntryOf(library);
    if (!entry || !entry->manager)
        Fatal("DeleteLibrary of a library that was not loaded");
    entries.erase(std::find(entries.begin(), entries.end(), entry));
    FreeLoadedInterfaces(entry->loadedInterfaces);
    std::free(library);
    delete entry;
}

BOOL RemLibrary(Library *library)
{
    std::lock_guard<std::recursive_mutex> guard(libraryLock);
    LibraryEntry *entry = EntryOf(library);
    if (!entry || !entry->manager)
        return FALSE;
    Record("RemLibrary " + NameOf(library));
    auto segList = BPTR(reinterpret_cast<IPTR>(entry->manager->LibExpunge()));
    if (segList == BNULL)
        return FALSE;
    UnloadSegList(segList);
    return TRUE;
}

bool RemoveAllLibraries()
{
    std::lock_guard<std::recursive_mutex> guard(libraryLock);
    bool allGone = true;
    for (bool progress = true; progress;) {
        progress = false;
        for (LibraryEntry *entry : entries) {
            if (entry->manager) {
                if (RemLibrary(entry->base)) {
                    progress = true;
                    break;
                }
            }
        }
    }
    for (LibraryEntry *entry : entries) {
        if (entry->manager) {
            allGone = false;  // refused to go: left loaded
            continue;
        }
        if (entry->base->lib_OpenCnt != 0)
            allGone = false;
        delete entry;
    }
    entries.clear();
    return allGone;
}

// The library's "main" interface: its vectors call the services above.
ExecProgramIFace *MakeExecInterface(Library *base)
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
    i->vInitSemaphore = [](ExecIFace *, SignalSemaphore *semaphore) { InitSemaphore(semaphore); };
    i->vObtainSemaphore = [](ExecIFace *, SignalSemaphore *semaphore) { ObtainSemaphore(semaphore); };
    i->vReleaseSemaphore = [](ExecIFace *, SignalSemaphore *semaphore) { ReleaseSemaphore(semaphore); };
    i->vRemLibrary = [](ExecProgramIFace *, Library *library) { return RemLibrary(library); };
    return i;
}

}  // namespace standin
