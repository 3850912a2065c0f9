// "datatypesclass": the source of a datatype object. It holds the name,
// source type and file handle, opens the file itself when it is given a
// name alone, and closes the handle at dispose.
#include <cstdlib>
#include <cstring>

#include "standin/classes.h"
#include "standin/internal.h"
#include "standin/services.h"

namespace standin {
namespace {

struct DataTypesData {
    STRPTR name;
    STRPTR objName;
    ULONG sourceType;
    BPTR handle;
    ULONG nominalWidth;
    ULONG nominalHeight;
};

STRPTR CopyString(CONST_STRPTR text)
{
    return text ? strdup(text) : nullptr;
}

void TakeAttributes(DataTypesData *data, TagItem *attrs)
{
    const TagItem *state = attrs;
    while (const TagItem *tag = NextTagItem(&state)) {
        switch (tag->ti_Tag) {
        case DTA_ObjName:
            std::free(data->objName);
            data->objName = CopyString(reinterpret_cast<CONST_STRPTR>(tag->ti_Data));
            break;
        case DTA_NominalHoriz:
            data->nominalWidth = ULONG(tag->ti_Data);
            break;
        case DTA_NominalVert:
            data->nominalHeight = ULONG(tag->ti_Data);
            break;
        }
    }
}

void ReleaseData(DataTypesData *data)
{
    LONG error = IoErrOfTask();
    Close(data->handle);
    SetIoErrOfTask(error);
    std::free(data->name);
    std::free(data->objName);
}

IPTR NewDataTypesObject(Class *cl, Object *o, opSet *message)
{
    // A handle passed in is the object's from here on, even if it is never made.
    auto handle = BPTR(GetTagData(DTA_Handle, 0, message->ops_AttrList));
    auto created = reinterpret_cast<Object *>(DoSuperMethodA(cl, o, reinterpret_cast<Msg>(message)));
    if (!created) {
        Close(handle);
        return 0;
    }
    auto data = static_cast<DataTypesData *>(INST_DATA(cl, created));
    auto name = reinterpret_cast<CONST_STRPTR>(GetTagData(DTA_Name, 0, message->ops_AttrList));
    data->name = CopyString(name);
    data->sourceType = ULONG(GetTagData(DTA_SourceType, DTST_FILE, message->ops_AttrList));
    data->handle = handle;
    if (data->sourceType == DTST_FILE && handle == BNULL) {
        if (!name) {
            SetIoErrOfTask(ERROR_REQUIRED_ARG_MISSING);
        } else {
            data->handle = Open(name, MODE_OLDFILE);
        }
        if (data->handle == BNULL) {
            ReleaseData(data);
            _Msg dispose = {OM_DISPOSE};
            DoSuperMethodA(cl, created, &dispose);
            return 0;
        }
    }
    TakeAttributes(data, message->ops_AttrList);
    return reinterpret_cast<IPTR>(created);
}

IPTR GetAttribute(DataTypesData *data, opGet *message)
{
    IPTR value;
    switch (message->opg_AttrID) {
    case DTA_Name:
        value = reinterpret_cast<IPTR>(data->name);
        break;
    case DTA_ObjName:
        value = reinterpret_cast<IPTR>(data->objName);
        break;
    case DTA_SourceType:
        value = data->sourceType;
        break;
    case DTA_Handle:
        value = IPTR(data->handle);
        break;
    case DTA_NominalHoriz:
        value = data->nominalWidth;
        break;
    case DTA_NominalVert:
        value = data->nominalHeight;
        break;
    default:
        return 0;
    }
    *message->opg_Storage = value;
    return 1;
}

IPTR DataTypesDispatcher(Class *cl, Object *o, Msg msg)
{
    switch (msg->MethodID) {
    case OM_NEW:
        return NewDataTypesObject(cl, o, reinterpret_cast<opSet *>(msg));
    case OM_DISPOSE:
        ReleaseData(static_cast<DataTypesData *>(INST_DATA(cl, o)));
        return DoSuperMethodA(cl, o, msg);
    case OM_SET:
    case OM_UPDATE:
        TakeAttributes(static_cast<DataTypesData *>(INST_DATA(cl, o)), reinterpret_cast<opSet *>(msg)->ops_AttrList);
        return DoSuperMethodA(cl, o, msg);
    case OM_GET:
        if (GetAttribute(static_cast<DataTypesData *>(INST_DATA(cl, o)), reinterpret_cast<opGet *>(msg)))
            return 1;
        return DoSuperMethodA(cl, o, msg);
    default:
        return DoSuperMethodA(cl, o, msg);
    }
}

}  // namespace

Class *MakeDataTypesClass()
{
    Class *cl = MakeClass("datatypesclass", "rootclass", nullptr, sizeof(DataTypesData), 0);
    cl->cl_Dispatcher.h_Entry = DataTypesDispatcher;
    AddClass(cl);
    return cl;
}

}  // namespace standin
