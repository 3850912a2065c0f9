// Booting the stand-in platform, and the interfaces programs get from it:
// the system's interfaces plus what programs call beyond them.
#pragma once

#include <cstdint>
#include <map>
#include <string>

#include "host/datatypes.h"
#include "host/dos.h"
#include "host/exec.h"

namespace standin {

struct BootOptions {
    // Version of each stand-in library; 0 leaves it out. Libraries not named
    // here are present at version 52.
    std::map<std::string, UWORD> libraryVersions;
    // Version of the codec library's "main" interface; 0 gives it none.
    ULONG openJpegInterfaceVersion = 1;
    uint64_t memorySize = uint64_t(1) << 30;
    // Where library files are loaded from; empty: the build tree's.
    std::string libsDirectory;
    // Where the datatype descriptors are; empty: the build tree's.
    std::string descriptorsDirectory;
    // The tests' rig: failures on demand, allocation counts and the journal
    // of library calls. Without it (the emblem command) a Read takes no
    // lock and nothing is recorded.
    bool testRig = true;
};

void Boot(const BootOptions &options = BootOptions());
// Expunges and frees everything; false when a library refused to go.
bool Shutdown();

struct ExecProgramIFace : ExecIFace {
    BOOL (*vRemLibrary)(ExecProgramIFace *Self, Library *library);

    BOOL RemLibrary(Library *library) { return vRemLibrary(this, library); }
};

struct DOSProgramIFace : DOSIFace {
    BPTR (*vOpen)(DOSProgramIFace *Self, CONST_STRPTR name, LONG mode);
    LONG (*vClose)(DOSProgramIFace *Self, BPTR file);
    LONG (*vFault)(DOSProgramIFace *Self, LONG code, CONST_STRPTR header, STRPTR buffer, LONG length);
    LONG (*vDeleteFile)(DOSProgramIFace *Self, CONST_STRPTR name);

    BPTR Open(CONST_STRPTR name, LONG mode) { return vOpen(this, name, mode); }
    LONG Close(BPTR file) { return vClose(this, file); }
    LONG Fault(LONG code, CONST_STRPTR header, STRPTR buffer, LONG length) { return vFault(this, code, header, buffer, length); }
    LONG DeleteFile(CONST_STRPTR name) { return vDeleteFile(this, name); }
};

struct DataTypesProgramIFace : DataTypesIFace {
    CONST_STRPTR (*vGetDTString)(DataTypesProgramIFace *Self, ULONG id);
    ULONG (*vSaveDTObjectA)(DataTypesProgramIFace *Self, Object *o, Window *win, Requester *req, CONST_STRPTR file,
                            ULONG mode, BOOL saveIcon, TagItem *attrs);

    CONST_STRPTR GetDTString(ULONG id) { return vGetDTString(this, id); }
    // Opens the file new, sends DTM_WRITE, closes it, and deletes it when
    // the write failed; the write's result, IoErr its cause.
    ULONG SaveDTObjectA(Object *o, Window *win, Requester *req, CONST_STRPTR file, ULONG mode, BOOL saveIcon,
                        TagItem *attrs)
    {
        return vSaveDTObjectA(this, o, win, req, file, mode, saveIcon, attrs);
    }
    template <typename... Args>
    ULONG SaveDTObject(Object *o, Window *win, Requester *req, CONST_STRPTR file, ULONG mode, BOOL saveIcon, Args... tags)
    {
        auto list = MakeTags(tags...);
        return SaveDTObjectA(o, win, req, file, mode, saveIcon, list);
    }
};

// exec's interface, which every program starts from.
ExecProgramIFace *Exec();

}  // namespace standin
