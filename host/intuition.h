// intuition: the class system, objects and methods.
#pragma once

// Stands for the platform's <intuition/classusr.h>: a header that includes that one
// behind its guard takes this instead.
#define INTUITION_CLASSUSR_H

#include "exec.h"

typedef ULONG Object;
typedef CONST_STRPTR ClassID;

struct IClass;
typedef IClass Class;

HOST_PACKED_BEGIN

struct _Msg {
    ULONG MethodID;
};
typedef _Msg *Msg;

// A class is its own dispatcher hook: h_Entry gets the class, the object
// and the message.
typedef IPTR (*HOOKFUNC)(Class *cl, Object *o, Msg msg);

struct Hook {
    MinNode h_MinNode;
    HOOKFUNC h_Entry;
    HOOKFUNC h_SubEntry;
    APTR h_Data;
};

struct IClass {
    Hook cl_Dispatcher;
    ULONG cl_Reserved;
    IClass *cl_Super;
    ClassID cl_ID;
    UWORD cl_InstOffset;
    UWORD cl_InstSize;
    IPTR cl_UserData;
    ULONG cl_SubclassCount;
    ULONG cl_ObjectCount;
    ULONG cl_Flags;
};

// The header in front of every object.
struct _Object {
    MinNode o_Node;
    IClass *o_Class;
};

struct GadgetInfo;

struct opSet {
    ULONG MethodID;
    TagItem *ops_AttrList;
    GadgetInfo *ops_GInfo;
};

struct opGet {
    ULONG MethodID;
    ULONG opg_AttrID;
    IPTR *opg_Storage;
};

HOST_PACKED_END

inline _Object *_OBJECT(Object *o) { return reinterpret_cast<_Object *>(o) - 1; }
inline Class *OCLASS(Object *o) { return _OBJECT(o)->o_Class; }
inline APTR INST_DATA(Class *cl, Object *o) { return reinterpret_cast<UBYTE *>(o) + cl->cl_InstOffset; }

enum : ULONG {
    OM_NEW = 0x101,
    OM_DISPOSE = 0x102,
    OM_SET = 0x103,
    OM_GET = 0x104,
    OM_UPDATE = 0x108,
};

enum : ULONG { CLF_INLIST = 1 };

struct IntuitionIFace : Interface {
    Class *(*vMakeClass)(IntuitionIFace *Self, ClassID id, ClassID superId, Class *superClass, UWORD instSize, ULONG flags);
    void (*vAddClass)(IntuitionIFace *Self, Class *cl);
    BOOL (*vFreeClass)(IntuitionIFace *Self, Class *cl);
    Object *(*vNewObjectA)(IntuitionIFace *Self, Class *cl, ClassID id, TagItem *tags);
    void (*vDisposeObject)(IntuitionIFace *Self, Object *o);
    IPTR (*vIDoMethodA)(IntuitionIFace *Self, Object *o, Msg msg);
    IPTR (*vIDoSuperMethodA)(IntuitionIFace *Self, Class *cl, Object *o, Msg msg);
    IPTR (*vICoerceMethodA)(IntuitionIFace *Self, Class *cl, Object *o, Msg msg);

    Class *MakeClass(ClassID id, ClassID superId, Class *superClass, UWORD instSize, ULONG flags)
    {
        return vMakeClass(this, id, superId, superClass, instSize, flags);
    }
    void AddClass(Class *cl) { vAddClass(this, cl); }
    BOOL FreeClass(Class *cl) { return vFreeClass(this, cl); }
    Object *NewObjectA(Class *cl, ClassID id, TagItem *tags) { return vNewObjectA(this, cl, id, tags); }
    template <typename... Args>
    Object *NewObject(Class *cl, ClassID id, Args... tags)
    {
        auto list = MakeTags(tags...);
        return NewObjectA(cl, id, list);
    }
    void DisposeObject(Object *o) { vDisposeObject(this, o); }
    // The message's own record will do for Msg.
    IPTR IDoMethodA(Object *o, Msg msg) { return vIDoMethodA(this, o, msg); }
    template <typename M>
    IPTR IDoMethodA(Object *o, M *msg) { return IDoMethodA(o, reinterpret_cast<Msg>(msg)); }
    IPTR IDoSuperMethodA(Class *cl, Object *o, Msg msg) { return vIDoSuperMethodA(this, cl, o, msg); }
    template <typename M>
    IPTR IDoSuperMethodA(Class *cl, Object *o, M *msg) { return IDoSuperMethodA(cl, o, reinterpret_cast<Msg>(msg)); }
    IPTR ICoerceMethodA(Class *cl, Object *o, Msg msg) { return vICoerceMethodA(this, cl, o, msg); }
    // The one-word message form.
    IPTR ICoerceMethod(Class *cl, Object *o, ULONG methodID)
    {
        _Msg msg = {methodID};
        return ICoerceMethodA(cl, o, &msg);
    }
};
