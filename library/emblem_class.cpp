#include "library/emblem_class.h"

#include "container/load.h"

static CONST_STRPTR SuperClassLibraryName = "datatypes/picture.datatype";
static CONST_STRPTR SuperClassID = "picture.datatype";
static const ULONG SuperClassVersion = 52;

Class *InitClass(ClassBase *base)
{
    ExecIFace *IExec = base->IExec;
    base->SuperClassBase = IExec->OpenLibrary(SuperClassLibraryName, SuperClassVersion);
    if (!base->SuperClassBase)
        return nullptr;

    Class *cl = base->IIntuition->MakeClass(base->LibNode.lib_Node.ln_Name, SuperClassID, nullptr, 0, 0);
    if (!cl) {
        IExec->CloseLibrary(base->SuperClassBase);
        return nullptr;
    }
    cl->cl_Dispatcher.h_Entry = ClassDispatcher;
    cl->cl_UserData = reinterpret_cast<IPTR>(base);
    base->IIntuition->AddClass(cl);
    return cl;
}

BOOL ExitClass(ClassBase *base, Class *cl)
{
    BOOL freed = TRUE;
    if (cl) {
        freed = base->IIntuition->FreeClass(cl);
        if (freed)
            base->IExec->CloseLibrary(base->SuperClassBase);
    }
    return freed;
}

IPTR ClassDispatcher(Class *cl, Object *o, Msg msg)
{
    ClassBase *base = BaseOf(cl);
    IntuitionIFace *IIntuition = base->IIntuition;

    if (msg->MethodID != OM_NEW)
        return IIntuition->IDoSuperMethodA(cl, o, msg);

    auto created = reinterpret_cast<Object *>(IIntuition->IDoSuperMethodA(cl, o, msg));
    if (!created)
        return 0;
    ULONG code = LoadObject(cl, created, reinterpret_cast<opSet *>(msg)->ops_AttrList);
    if (code == 0)
        return reinterpret_cast<IPTR>(created);

    // Disposed first, so that the code is what the creator reads.
    IIntuition->ICoerceMethod(cl, created, OM_DISPOSE);
    base->IDOS->SetIoErr(LONG(code));
    return 0;
}
