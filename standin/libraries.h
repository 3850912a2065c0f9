// exec's libraries and interfaces, and the loader of library files.
#pragma once

#include <string>

#include "host/exec.h"

namespace standin {

Library *OpenLibrary(CONST_STRPTR name, ULONG version);
APTR CloseLibrary(Library *library);
Interface *GetInterface(Library *library, CONST_STRPTR name, ULONG version, TagItem *tags);
void DropInterface(Interface *iface);
void Remove(Node *node);
void DeleteLibrary(Library *library);
// Asks a library to expunge itself; TRUE when it is gone.
BOOL RemLibrary(Library *library);

// Each stand-in library's "main" interface, made by the part that
// implements the library.
struct ExecProgramIFace;
ExecProgramIFace *MakeExecInterface(Library *base);
Interface *MakeDOSInterface(Library *base);
Interface *MakeIntuitionInterface(Library *base);
Interface *MakeUtilityInterface(Library *base);
Interface *MakeDataTypesInterface(Library *base);
Interface *MakeGraphicsInterface(Library *base);

// datatypes.library's descriptor directory, given when the platform boots;
// read when data is first to be recognised.
void LoadDescriptors(const std::string &directory);

// A library of the stand-in itself, in the list from boot to shut-down.
void AddResidentLibrary(Library *base, Interface *mainInterface);
// Expunges what was loaded and frees the rest; false when a library
// refused to go.
bool RemoveAllLibraries();
void SetLibsDirectory(const std::string &directory);
ExecIFace *ExecInterface();

// The loader: reads a library file, finds its resident tag and builds the
// library from its tags. NULL when there is none or its init fails.
struct LoadedLibrary {
    Library *base;
    Interface **interfaces;  // NULL-terminated
    LibraryManagerInterface *manager;
};
bool LoadLibraryFile(const std::string &path, LoadedLibrary *loaded, ExecIFace *exec);
void FreeLoadedInterfaces(Interface **interfaces);
void UnloadSegList(BPTR segList);

}  // namespace standin
