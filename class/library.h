// The library's entry points, called by the platform through its vectors.
#pragma once

#include "class/class_base.h"

Library *LibInit(Library *base, BPTR segList, ExecIFace *exec);
Library *LibOpen(LibraryManagerInterface *Self, ULONG version);
APTR LibClose(LibraryManagerInterface *Self);
APTR LibExpunge(LibraryManagerInterface *Self);
ULONG LibObtain(Interface *Self);
ULONG LibRelease(Interface *Self);
Class *ObtainEngine(DTClassIFace *Self);

BOOL OpenSystemLibraries(ClassBase *base);
void CloseSystemLibraries(ClassBase *base);

// What the platform's loader finds in the library file.
extern const Resident EmblemResident;
