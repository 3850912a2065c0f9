// Booting the stand-in platform, and the interfaces programs get from it:
// the system's interfaces plus what programs call beyond them.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <type_traits>

#include "host/datatypes.h"
#include "host/dos.h"
#include "host/exec.h"
#include "host/intuition.h"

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

// A method's message made of its fields as the variadic method calls take
// them, the method ID first: in order, each pointer as a pointer and each
// number as a longword, each aligned as a record's field of its type is.
// On the platform's 32-bit CPU that is the array of longwords it passes.
template <typename... Fields>
struct MethodMessage {
    alignas(IPTR) UBYTE mm_Bytes[sizeof(IPTR) * (1 + sizeof...(Fields))] = {};

    explicit MethodMessage(ULONG methodID, Fields... fields)
    {
        size_t at = 0;
        Put(at, methodID);
        (Put(at, fields), ...);
    }
    operator Msg() { return reinterpret_cast<Msg>(mm_Bytes); }

private:
    template <typename T>
    void Put(size_t &at, T field)
    {
        if constexpr (std::is_pointer_v<T> || std::is_null_pointer_v<T>) {
            const APTR pointer = const_cast<APTR>(static_cast<CONST_APTR>(field));
            at = (at + alignof(APTR) - 1) / alignof(APTR) * alignof(APTR);
            __builtin_memcpy(mm_Bytes + at, &pointer, sizeof pointer);
            at += sizeof pointer;
        } else {
            static_assert(std::is_integral_v<T> || std::is_enum_v<T>, "a message field is a number or a pointer");
            const ULONG number = ULONG(field);
            at = (at + alignof(ULONG) - 1) / alignof(ULONG) * alignof(ULONG);
            __builtin_memcpy(mm_Bytes + at, &number, sizeof number);
            at += sizeof number;
        }
    }
};

struct IntuitionProgramIFace : IntuitionIFace {
    ULONG (*vGetAttr)(IntuitionProgramIFace *Self, ULONG attrID, Object *o, APTR storage);

    // The attribute first, as the platform has it; the storage is as wide
    // as a pointer here, a longword there.
    ULONG GetAttr(ULONG attrID, Object *o, APTR storage) { return vGetAttr(this, attrID, o, storage); }
    template <typename... Fields>
    IPTR IDoMethod(Object *o, ULONG methodID, Fields... fields)
    {
        MethodMessage<Fields...> message(methodID, fields...);
        return IDoMethodA(o, Msg(message));
    }
};

struct DataTypesProgramIFace : DataTypesIFace {
    CONST_STRPTR (*vGetDTString)(DataTypesProgramIFace *Self, ULONG id);
    IPTR (*vDoDTMethodA)(DataTypesProgramIFace *Self, Object *o, Window *win, Requester *req, Msg msg);
    ULONG (*vSaveDTObjectA)(DataTypesProgramIFace *Self, Object *o, Window *win, Requester *req, CONST_STRPTR file,
                            ULONG mode, BOOL saveIcon, TagItem *attrs);

    CONST_STRPTR GetDTString(ULONG id) { return vGetDTString(this, id); }
    IPTR DoDTMethodA(Object *o, Window *win, Requester *req, Msg msg) { return vDoDTMethodA(this, o, win, req, msg); }
    template <typename... Fields>
    IPTR DoDTMethod(Object *o, Window *win, Requester *req, ULONG methodID, Fields... fields)
    {
        MethodMessage<Fields...> message(methodID, fields...);
        return DoDTMethodA(o, win, req, Msg(message));
    }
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
