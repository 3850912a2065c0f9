// intuition's class system: rootclass, the public class list, objects with
// their header in front, and method dispatch.
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <vector>

#include "standin/libraries.h"
#include "standin/classes.h"
#include "standin/internal.h"
#include "standin/platform.h"
#include "standin/services.h"

namespace standin {
namespace {

std::recursive_mutex classLock;
std::vector<Class *> publicClasses;
Class *rootClass = nullptr;

IPTR Dispatch(Class *cl, Object *o, Msg msg)
{
    return cl->cl_Dispatcher.h_Entry(cl, o, msg);
}

IPTR RootDispatcher(Class *, Object *o, Msg msg)
{
    switch (msg->MethodID) {
    case OM_NEW: {
        Class *trueClass = reinterpret_cast<Class *>(o);
        // The creator learns why from IoErr, as from the platform's datatypes.
        const size_t size = sizeof(_Object) + trueClass->cl_InstOffset + trueClass->cl_InstSize;
        auto header = ShouldFail(Allocation::NewObject) ? nullptr : static_cast<_Object *>(std::calloc(1, size));
        if (!header) {
            SetIoErrOfTask(ERROR_NO_FREE_STORE);
            return 0;
        }
        header->o_Class = trueClass;
        {
            std::lock_guard<std::recursive_mutex> guard(classLock);
            trueClass->cl_ObjectCount++;
        }
        CountUp(Resource::Object);
        return reinterpret_cast<IPTR>(header + 1);
    }
    case OM_DISPOSE: {
        _Object *header = _OBJECT(o);
        {
            std::lock_guard<std::recursive_mutex> guard(classLock);
            header->o_Class->cl_ObjectCount--;
        }
        std::free(header);
        CountDown(Resource::Object);
        return 0;
    }
    default:
        return 0;
    }
}

}  // namespace

void BootClasses()
{
    rootClass = static_cast<Class *>(std::calloc(1, sizeof(Class)));
    rootClass->cl_ID = "rootclass";
    rootClass->cl_Dispatcher.h_Entry = RootDispatcher;
    AddClass(rootClass);
}

void ShutdownClasses()
{
    std::lock_guard<std::recursive_mutex> guard(classLock);
    publicClasses.clear();
    std::free(rootClass);
    rootClass = nullptr;
}

Class *FindPublicClass(ClassID id)
{
    std::lock_guard<std::recursive_mutex> guard(classLock);
    for (Class *cl : publicClasses)
        if (std::strcmp(cl->cl_ID, id) == 0)
            return cl;
    return nullptr;
}

Class *MakeClass(ClassID id, ClassID superId, Class *superClass, UWORD instSize, ULONG flags)
{
    std::lock_guard<std::recursive_mutex> guard(classLock);
    if (!superClass && superId)
        superClass = FindPublicClass(superId);
    if (!superClass || (id && FindPublicClass(id)))
        return nullptr;
    if (ShouldFail(Allocation::MakeClass))
        return nullptr;
    auto cl = static_cast<Class *>(std::calloc(1, sizeof(Class)));
    if (!cl)
        return nullptr;
    cl->cl_Super = superClass;
    cl->cl_ID = id;  // not copied: it must outlive the class
    cl->cl_InstOffset = UWORD(superClass->cl_InstOffset + superClass->cl_InstSize);
    cl->cl_InstSize = instSize;
    cl->cl_Flags = flags;
    superClass->cl_SubclassCount++;
    return cl;
}

void AddClass(Class *cl)
{
    std::lock_guard<std::recursive_mutex> guard(classLock);
    publicClasses.insert(publicClasses.begin(), cl);
    cl->cl_Flags |= CLF_INLIST;
}

// A class still in use stays, public as before.
BOOL FreeClass(Class *cl)
{
    std::lock_guard<std::recursive_mutex> guard(classLock);
    if (!cl || cl->cl_SubclassCount != 0 || cl->cl_ObjectCount != 0)
        return FALSE;
    publicClasses.erase(std::remove(publicClasses.begin(), publicClasses.end(), cl), publicClasses.end());
    if (cl->cl_Super)
        cl->cl_Super->cl_SubclassCount--;
    std::free(cl);
    return TRUE;
}

Object *NewObjectA(Class *cl, ClassID id, TagItem *tags)
{
    if (!cl && id)
        cl = FindPublicClass(id);
    if (!cl)
        return nullptr;
    {
        std::lock_guard<std::recursive_mutex> guard(classLock);
        cl->cl_ObjectCount++;  // holds the class while the object is made
    }
    opSet message = {OM_NEW, tags, nullptr};
    IPTR result = Dispatch(cl, reinterpret_cast<Object *>(cl), reinterpret_cast<Msg>(&message));
    {
        std::lock_guard<std::recursive_mutex> guard(classLock);
        cl->cl_ObjectCount--;
    }
    return reinterpret_cast<Object *>(result);
}

void DisposeObject(Object *o)
{
    if (!o)
        return;
    _Msg message = {OM_DISPOSE};
    DoMethodA(o, &message);
}

IPTR DoMethodA(Object *o, Msg msg)
{
    if (!o)
        return 0;
    return Dispatch(OCLASS(o), o, msg);
}

IPTR DoSuperMethodA(Class *cl, Object *o, Msg msg)
{
    if (!cl || !o)
        return 0;
    return Dispatch(cl->cl_Super, o, msg);
}

IPTR CoerceMethodA(Class *cl, Object *o, Msg msg)
{
    if (!cl || !o)
        return 0;
    return Dispatch(cl, o, msg);
}

// The library's "main" interface: its vectors call the services above.
Interface *MakeIntuitionInterface(Library *base)
{
    auto i = NewInterface<IntuitionProgramIFace>(base, 1);
    i->vGetAttr = [](IntuitionProgramIFace *, ULONG attrID, Object *o, APTR storage) {
        opGet get = {OM_GET, attrID, static_cast<IPTR *>(storage)};
        return ULONG(o ? DoMethodA(o, reinterpret_cast<Msg>(&get)) : 0);
    };
    i->vMakeClass = [](IntuitionIFace *, ClassID id, ClassID superId, Class *super, UWORD size, ULONG flags) {
        return MakeClass(id, superId, super, size, flags);
    };
    i->vAddClass = [](IntuitionIFace *, Class *cl) { AddClass(cl); };
    i->vFreeClass = [](IntuitionIFace *, Class *cl) { return FreeClass(cl); };
    i->vNewObjectA = [](IntuitionIFace *, Class *cl, ClassID id, TagItem *tags) { return NewObjectA(cl, id, tags); };
    i->vDisposeObject = [](IntuitionIFace *, Object *o) { DisposeObject(o); };
    i->vIDoMethodA = [](IntuitionIFace *, Object *o, Msg msg) { return DoMethodA(o, msg); };
    i->vIDoSuperMethodA = [](IntuitionIFace *, Class *cl, Object *o, Msg msg) { return DoSuperMethodA(cl, o, msg); };
    i->vICoerceMethodA = [](IntuitionIFace *, Class *cl, Object *o, Msg msg) { return CoerceMethodA(cl, o, msg); };
    return i;
}

}  // namespace standin
