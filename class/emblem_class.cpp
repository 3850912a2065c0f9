#include "class/emblem_class.h"

#include "class/icns_writer.h"
#include "class/load.h"
#include "class/picture_sink.h"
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

BOOL OwnPictureOf(Class *cl, Object *o, ULONG *scale, const UBYTE **png, ULONG *pngLength)
{
    if (OCLASS(o) != cl)
        return FALSE;
    const LoadFacts &facts = static_cast<EmblemObject *>(INST_DATA(cl, o))->eo_Facts;
    *scale = ScaleOf(facts.lf_ElementType);
    *png = facts.lf_Png;
    *pngLength = facts.lf_PngLength;
    return TRUE;
}

BOOL LoadedElementOf(Class *cl, Object *o, EmblemElement *element, BOOL *holdsPixels)
{
    if (OCLASS(o) != cl)
        return FALSE;
    const LoadFacts &facts = static_cast<EmblemObject *>(INST_DATA(cl, o))->eo_Facts;
    *element = facts.lf_Element;
    *holdsPixels = !facts.lf_HeaderOnly;
    return facts.lf_ElementType != 0;
}

// The object's picture, and those the tags name, as an icns file. With no
// handle, the probe of whether the mode can be written: RAW can.
static IPTR WriteObject(Class *cl, Object *o, dtWrite *message)
{
    ClassBase *base = BaseOf(cl);
    if (message->dtw_Mode != DTWM_RAW)
        return base->IIntuition->IDoSuperMethodA(cl, o, reinterpret_cast<Msg>(message));
    if (message->dtw_FileHandle == BNULL)
        return TRUE;
    const ULONG code = WriteIcns(cl, o, message);
    if (code == 0)
        return TRUE;
    base->IDOS->SetIoErr(LONG(code));
    return 0;
}

// An object of no source (DTST_RAM) starts empty: the program gives it a
// header and pixels, to write it.
static ULONG StartEmpty(Class *cl, Object *o)
{
    LONG errorLevel = 0, errorNumber = 0;
    BaseOf(cl)->IDataTypes->SetDTAttrs(o, nullptr, nullptr, PDTA_SourceMode, PMODE_V43, DTA_ErrorLevel, &errorLevel,
                                       DTA_ErrorNumber, &errorNumber, TAG_DONE);
    return RefusalResult(errorLevel, errorNumber);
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
    case OM_DISPOSE:
        ReleaseLoadFacts(cl, &static_cast<EmblemObject *>(INST_DATA(cl, o))->eo_Facts);
        return IIntuition->IDoSuperMethodA(cl, o, msg);
    case DTM_WRITE:
        return WriteObject(cl, o, reinterpret_cast<dtWrite *>(msg));
    default:
        return IIntuition->IDoSuperMethodA(cl, o, msg);
    }

    auto created = reinterpret_cast<Object *>(IIntuition->IDoSuperMethodA(cl, o, msg));
    if (!created)
        return 0;
    auto data = static_cast<EmblemObject *>(INST_DATA(cl, created));
    TagItem *attrs = reinterpret_cast<opSet *>(msg)->ops_AttrList;
    const bool empty = base->IUtility->GetTagData(DTA_SourceType, DTST_FILE, attrs) == DTST_RAM;
    ULONG code = empty ? StartEmpty(cl, created) : LoadObject(cl, created, attrs, &data->eo_Facts);
    if (code == 0)
        return reinterpret_cast<IPTR>(created);

    // Disposed first, so that the code is what the creator reads.
    IIntuition->ICoerceMethod(cl, created, OM_DISPOSE);
    base->IDOS->SetIoErr(LONG(code));
    return 0;
}
