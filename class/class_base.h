// The library base: the header, the class and every interface the code calls.
#pragma once

#include "host/datatypes.h"
#include "host/dos.h"
#include "host/exec.h"
#include "host/graphics.h"
#include "host/intuition.h"
#include "host/openjpeg.h"
#include "host/utility.h"

// Naturally aligned behind the packed 34-byte header, as the platform
// lays out a class library base.
struct ClassBase {
    Library LibNode;
    Class *DTClass;
    BPTR SegList;
    ExecIFace *IExec;
    DOSIFace *IDOS;
    IntuitionIFace *IIntuition;
    UtilityIFace *IUtility;
    DataTypesIFace *IDataTypes;
    GraphicsIFace *IGraphics;
    Library *DOSBase;
    Library *IntuitionBase;
    Library *UtilityBase;
    Library *DataTypesBase;
    Library *GfxBase;
    Library *SuperClassBase;
};

#if defined(__amigaos4__)
static_assert(sizeof(ClassBase) == 92, "the creation tags give the platform's base size");
#endif

// The optional codec, NULL when "openjpeg.library" is not in use.
extern Library *OpenJPEGBase;
extern OpenJPEGIFace *IOpenJPEG;

inline ClassBase *BaseOf(Class *cl) { return reinterpret_cast<ClassBase *>(cl->cl_UserData); }
