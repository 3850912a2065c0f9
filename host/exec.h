// exec: nodes, libraries, interfaces, resident tags and the exec interface.
#pragma once

#include "tags.h"
#include "types.h"

HOST_PACKED_BEGIN

struct Node {
    Node *ln_Succ;
    Node *ln_Pred;
    UBYTE ln_Type;
    BYTE ln_Pri;
    STRPTR ln_Name;
};

struct MinNode {
    MinNode *mln_Succ;
    MinNode *mln_Pred;
};

struct MinList {
    MinNode *mlh_Head;
    MinNode *mlh_Tail;
    MinNode *mlh_TailPred;
};

struct Task;

struct SemaphoreRequest {
    MinNode sr_Link;
    Task *sr_Waiter;
};

// One owner at a time, who may obtain it again (ss_NestCount deep).
struct SignalSemaphore {
    Node ss_Link;
    WORD ss_NestCount;
    MinList ss_WaitQueue;
    SemaphoreRequest ss_MultipleLink;
    Task *ss_Owner;
    WORD ss_QueueCount;
};

struct Library {
    Node lib_Node;
    UBYTE lib_Flags;
    UBYTE lib_ABIVersion;
    UWORD lib_NegSize;
    UWORD lib_PosSize;
    UWORD lib_Version;
    UWORD lib_Revision;
    STRPTR lib_IdString;
    ULONG lib_Sum;
    UWORD lib_OpenCnt;
};

struct InterfaceData {
    Node Link;
    Library *LibBase;
    ULONG RefCount;
    ULONG Version;
    ULONG Flags;
    ULONG CheckSum;
    ULONG PositiveSize;
    ULONG NegativeSize;
    APTR IExecPrivate;
    APTR EnvironmentVector;
    ULONG Reserved3;
    ULONG Reserved4;
};

// Every interface starts with its data and these four slots; the
// interface's own operations follow in vector-table order.
struct Interface {
    InterfaceData Data;
    ULONG (*vObtain)(Interface *Self);
    ULONG (*vRelease)(Interface *Self);
    void (*vExpunge)(Interface *Self);
    Interface *(*vClone)(Interface *Self);

    ULONG Obtain() { return vObtain(this); }
    ULONG Release() { return vRelease(this); }
};

// The manager interface ("__library") of a library built from its tags.
struct LibraryManagerInterface : Interface {
    Library *(*vOpen)(LibraryManagerInterface *Self, ULONG version);
    APTR (*vClose)(LibraryManagerInterface *Self);
    APTR (*vLibExpunge)(LibraryManagerInterface *Self);
    Interface *(*vGetInterface)(LibraryManagerInterface *Self, CONST_STRPTR name, ULONG version, TagItem *tags);

    Library *Open(ULONG version) { return vOpen(this, version); }
    APTR Close() { return vClose(this); }
    APTR LibExpunge() { return vLibExpunge(this); }
};

struct Resident {
    UWORD rt_MatchWord;
    const Resident *rt_MatchTag;
    const void *rt_EndSkip;
    UBYTE rt_Flags;
    UBYTE rt_Version;
    UBYTE rt_Type;
    BYTE rt_Pri;
    CONST_STRPTR rt_Name;
    CONST_STRPTR rt_IdString;
    const void *rt_Init;
};

HOST_PACKED_END

#if defined(__amigaos4__)
static_assert(sizeof(Library) == 34 && sizeof(Resident) == 26, "the platform's record sizes");
#endif

struct ExecIFace;
typedef Library *(*LibraryInitFunc)(Library *base, BPTR segList, ExecIFace *exec);

struct ExecIFace : Interface {
    APTR (*vAllocVec)(ExecIFace *Self, ULONG size, ULONG flags);
    void (*vFreeVec)(ExecIFace *Self, APTR block);
    void (*vCopyMem)(ExecIFace *Self, const void *source, APTR dest, ULONG size);
    Library *(*vOpenLibrary)(ExecIFace *Self, CONST_STRPTR name, ULONG version);
    APTR (*vCloseLibrary)(ExecIFace *Self, Library *library);
    Interface *(*vGetInterface)(ExecIFace *Self, Library *library, CONST_STRPTR name, ULONG version, TagItem *tags);
    void (*vDropInterface)(ExecIFace *Self, Interface *iface);
    void (*vRemove)(ExecIFace *Self, Node *node);
    void (*vDeleteLibrary)(ExecIFace *Self, Library *library);
    void (*vInitSemaphore)(ExecIFace *Self, SignalSemaphore *semaphore);
    void (*vObtainSemaphore)(ExecIFace *Self, SignalSemaphore *semaphore);
    void (*vReleaseSemaphore)(ExecIFace *Self, SignalSemaphore *semaphore);

    APTR AllocVec(ULONG size, ULONG flags) { return vAllocVec(this, size, flags); }
    void FreeVec(APTR block) { vFreeVec(this, block); }
    void CopyMem(const void *source, APTR dest, ULONG size) { vCopyMem(this, source, dest, size); }
    Library *OpenLibrary(CONST_STRPTR name, ULONG version) { return vOpenLibrary(this, name, version); }
    APTR CloseLibrary(Library *library) { return vCloseLibrary(this, library); }
    Interface *GetInterface(Library *library, CONST_STRPTR name, ULONG version, TagItem *tags)
    {
        return vGetInterface(this, library, name, version, tags);
    }
    void DropInterface(Interface *iface) { vDropInterface(this, iface); }
    void Remove(Node *node) { vRemove(this, node); }
    void DeleteLibrary(Library *library) { vDeleteLibrary(this, library); }
    void InitSemaphore(SignalSemaphore *semaphore) { vInitSemaphore(this, semaphore); }
    void ObtainSemaphore(SignalSemaphore *semaphore) { vObtainSemaphore(this, semaphore); }
    void ReleaseSemaphore(SignalSemaphore *semaphore) { vReleaseSemaphore(this, semaphore); }
};

enum : ULONG {
    MEMF_ANY = 0,
    MEMF_SHARED = 1u << 12,
    MEMF_CLEAR = 1u << 16,
};

enum : UBYTE {
    NT_LIBRARY = 9,
};

enum : UBYTE {
    LIBF_SUMMING = 1,
    LIBF_CHANGED = 2,
    LIBF_SUMUSED = 4,
    LIBF_DELEXP = 8,
};

enum : UWORD { RTC_MATCHWORD = 0x4AFC };

enum : UBYTE {
    RTF_NATIVE = 0x20,
    RTF_AUTOINIT = 0x80,
};

enum : Tag {
    CLT_InitFunc = TAG_USER + 3,
    CLT_Interfaces = TAG_USER + 9,
    CLT_DataSize = TAG_USER + 10,
};

enum : Tag {
    MIT_VectorTable = TAG_USER + 1,
    MIT_Version = TAG_USER + 6,
    MIT_Name = TAG_USER + 9,
};
