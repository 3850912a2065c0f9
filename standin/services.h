// The stand-in's services as plain functions; the interfaces' vectors call
// these.
#pragma once

#include <vector>

#include "host/datatypes.h"
#include "host/dos.h"
#include "host/exec.h"
#include "host/graphics.h"
#include "host/intuition.h"

namespace standin {

// exec memory
APTR AllocVec(ULONG size, ULONG flags);
void FreeVec(APTR block);
void CopyMem(const void *source, APTR dest, ULONG size);

// exec semaphores
void InitSemaphore(SignalSemaphore *semaphore);
void ObtainSemaphore(SignalSemaphore *semaphore);
void ReleaseSemaphore(SignalSemaphore *semaphore);

// dos
BPTR Open(CONST_STRPTR name, LONG mode);
LONG Close(BPTR file);
// A handle reading the regular file a program holds open at fd, which it
// owns from here on (closed, with BNULL, when fd is no regular file).
BPTR OpenDescriptor(int fd);
// A handle that reads the bytes in memory, as the datatypes library gives
// a class data of DTST_MEMORY.
BPTR OpenMemory(const void *data, int64_t size);
// A handle whose writes go to memory, for a program that wants a file's
// bytes before they go anywhere; taken once, before Close.
BPTR OpenMemoryOutput();
std::vector<UBYTE> TakeMemoryOutput(BPTR file);
LONG Read(BPTR file, APTR buffer, LONG length);
LONG Write(BPTR file, CONST_APTR buffer, LONG length);
LONG DeleteFile(CONST_STRPTR name);
LONG ChangeFilePosition(BPTR file, QUAD position, LONG mode);
QUAD GetFilePosition(BPTR file);
QUAD GetFileSize(BPTR file);
LONG IoErr();
LONG SetIoErr(LONG code);
STRPTR FilePart(CONST_STRPTR path);
LONG Fault(LONG code, CONST_STRPTR header, STRPTR buffer, LONG length);
LONG GetVar(CONST_STRPTR name, STRPTR buffer, LONG size, ULONG flags);

// utility
IPTR GetTagData(Tag tag, IPTR defaultValue, const TagItem *list);
const TagItem *NextTagItem(const TagItem **state);

// graphics
BitMap *AllocBitMap(ULONG width, ULONG height, ULONG depth, ULONG flags, BitMap *friendBitMap);
void FreeBitMap(BitMap *bitMap);
PLANEPTR AllocRaster(ULONG width, ULONG height);
void FreeRaster(PLANEPTR plane, ULONG width, ULONG height);

// intuition
Class *MakeClass(ClassID id, ClassID superId, Class *superClass, UWORD instSize, ULONG flags);
void AddClass(Class *cl);
BOOL FreeClass(Class *cl);
Class *FindPublicClass(ClassID id);
Object *NewObjectA(Class *cl, ClassID id, TagItem *tags);
void DisposeObject(Object *o);
IPTR DoMethodA(Object *o, Msg msg);
IPTR DoSuperMethodA(Class *cl, Object *o, Msg msg);
IPTR CoerceMethodA(Class *cl, Object *o, Msg msg);

// datatypes
ULONG GetDTAttrsA(Object *o, TagItem *attrs);
ULONG SetDTAttrsA(Object *o, Window *win, Requester *req, TagItem *attrs);
Object *NewDTObjectA(CONST_STRPTR name, TagItem *attrs);
void DisposeDTObject(Object *o);
ULONG SaveDTObjectA(Object *o, Window *win, Requester *req, CONST_STRPTR file, ULONG mode, BOOL saveIcon, TagItem *attrs);
CONST_STRPTR GetDTString(ULONG id);

}  // namespace standin
