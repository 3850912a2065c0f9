#include "class/emblem_class.h"

#include "class/load.h"
#include "format/emblem_attributes.h"

// What a program can ask of an object beyond the superclass's attributes:
// the facts of its load, which only the load sets.
struct EmblemObject {
    LoadFacts eo_Facts;
};

static CONST_STRPTR SuperClassLibraryName = "datatypes/picture.datatype";
static CONST_STRPTR SuperClassID = "picture.datatype";
static const ULONG SuperClassVersion = 52;

Class *InitClass(ClassBase *base)
{
    ExecIFace *IExec = base->IExec;
    base->SuperClassBase = IExec->OpenLibrary(SuperClassLibraryName, SuperClassVersion);
    if (!base->SuperClassBase)
        return nullptr;

    Class *cl = base->IIntuition->MakeClass(base->LibNode.lib_Node.ln_Name, SuperClassID, nullptr, sizeof(EmblemObject), 0);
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

static bool GetAttribute(EmblemObject *data, opGet *message)
{
    switch (message->opg_AttrID) {
    case EMBLEMA_ElementType:
        *message->opg_Storage = data->eo_Facts.lf_ElementType;
        return true;
    case EMBLEMA_PayloadFormat:
        *message->opg_Storage = data->eo_Facts.lf_PayloadFormat;
        return true;
    case EMBLEMA_Family:
        *message->opg_Storage = data->eo_Facts.lf_Family;
        return true;
    case EMBLEMA_Element:
        *message->opg_Storage = reinterpret_cast<IPTR>(&data->eo_Facts.lf_Element);
        return true;
    default:
        return false;
    }
}

IPTR ClassDispatcher(Class *cl, Object *o, Msg msg)
{
    ClassBase *base = BaseOf(cl);
    IntuitionIFace *IIntuition = base->IIntuition;

    switch (msg->MethodID) {
    case OM_NEW:
        break;
    case OM_GET:
        if (GetAttribute(static_cast<EmblemObject *>(INST_DATA(cl, o)), reinterpret_cast<opGet *>(msg)))
            return 1;
        return IIntuition->IDoSuperMethodA(cl, o, msg);
    default:
        return IIntuition->IDoSuperMethodA(cl, o, msg);
    }

    auto created = reinterpret_cast<Object *>(IIntuition->IDoSuperMethodA(cl, o, msg));
    if (!created)
        return 0;
    auto data = static_cast<EmblemObject *>(INST_DATA(cl, created));
    ULONG code = LoadObject(cl, created, reinterpret_cast<opSet *>(msg)->ops_AttrList, &data->eo_Facts);
    if (code == 0)
        return reinterpret_cast<IPTR>(created);

    // Disposed first, so that the code is what the creator reads.
    IIntuition->ICoerceMethod(cl, created, OM_DISPOSE);
    base->IDOS->SetIoErr(LONG(code));
    return 0;
}
