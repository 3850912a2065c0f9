// datatypes.library: attributes, and making objects of the class that a
// file's first bytes call for.
#include <algorithm>
#include <cctype>
#include <mutex>
#include <optional>
#include <cstring>
#include <string>
#include <vector>

#include "standin/descriptors.h"
#include "standin/platform.h"
#include "standin/internal.h"
#include "standin/libraries.h"
#include "standin/services.h"

namespace standin {
namespace {

// What the descriptor directory holds, in the order they are tried: read
// when data is first to be recognised, which a program that names its
// class never asks for.
std::mutex descriptorLock;
std::string descriptorDirectory;
std::optional<std::vector<Descriptor>> descriptorList;

const std::vector<Descriptor> &Descriptors()
{
    std::lock_guard<std::mutex> guard(descriptorLock);
    if (!descriptorList)
        descriptorList = ReadDescriptors(descriptorDirectory);
    return *descriptorList;
}

const Descriptor *Recognise(const UBYTE *bytes, LONG length, CONST_STRPTR name)
{
    for (const Descriptor &descriptor : Descriptors())
        if (Matches(descriptor, bytes, length, name ? FilePart(name) : nullptr))
            return &descriptor;
    return nullptr;
}

// The datatypes library reads at least 64 bytes, more for a longer mask.
size_t BytesToExamine()
{
    size_t longest = 64;
    for (const Descriptor &descriptor : Descriptors())
        longest = std::max(longest, descriptor.mask.size());
    return longest;
}

Class *ClassOfLibrary(Library *library)
{
    auto iface = reinterpret_cast<DTClassIFace *>(GetInterface(library, "main", 1, nullptr));
    if (!iface)
        return nullptr;
    Class *cl = iface->ObtainEngine();
    DropInterface(iface);
    return cl;
}

struct ErrorText {
    ULONG id;
    const char *text;
};

const ErrorText ErrorTexts[] = {
    {DTERROR_UNKNOWN_DATATYPE, "Unknown data type for %s"},
    {DTERROR_COULDNT_SAVE, "Couldn't save %s"},
    {DTERROR_COULDNT_OPEN, "Couldn't open %s"},
    {DTERROR_UNKNOWN_COMPRESSION, "Unknown compression type"},
    {DTERROR_NOT_ENOUGH_DATA, "Not enough data"},
    {DTERROR_INVALID_DATA, "Invalid data"},
    {DTERROR_NOT_AVAILABLE, "Data not available"},
};

}  // namespace

ULONG GetDTAttrsA(Object *o, TagItem *attrs)
{
    if (!o || !attrs)
        return 0;
    ULONG stored = 0;
    const TagItem *state = attrs;
    while (const TagItem *tag = NextTagItem(&state)) {
        opGet message = {OM_GET, tag->ti_Tag, reinterpret_cast<IPTR *>(tag->ti_Data)};
        if (DoMethodA(o, reinterpret_cast<Msg>(&message)))
            stored++;
    }
    return stored;
}

ULONG SetDTAttrsA(Object *o, Window *, Requester *, TagItem *attrs)
{
    opSet message = {OM_SET, attrs, nullptr};
    return ULONG(DoMethodA(o, reinterpret_cast<Msg>(&message)));
}

namespace {

// The handle a class reads its source through: the file, or the memory
// given, recognised by its first bytes. BNULL with IoErr set when neither
// can be opened or no descriptor knows the data.
BPTR OpenSource(CONST_STRPTR name, ULONG sourceType, TagItem *attrs, const Descriptor **descriptor)
{
    BPTR handle;
    if (sourceType == DTST_MEMORY) {
        const auto address = reinterpret_cast<const void *>(GetTagData(DTA_SourceAddress, 0, attrs));
        const auto size = int64_t(GetTagData(DTA_SourceSize, 0, attrs));
        if (!address) {
            SetIoErrOfTask(ERROR_REQUIRED_ARG_MISSING);
            return BNULL;
        }
        handle = OpenMemory(address, size);
    } else {
        handle = Open(name, MODE_OLDFILE);
        if (handle == BNULL) {
            if (IoErrOfTask() == ERROR_OBJECT_NOT_FOUND)
                SetIoErrOfTask(DTERROR_COULDNT_OPEN);
            return BNULL;
        }
    }
    std::vector<UBYTE> start(BytesToExamine());
    const LONG got = Read(handle, start.data(), LONG(start.size()));
    *descriptor = got > 0 ? Recognise(start.data(), got, sourceType == DTST_MEMORY ? nullptr : name) : nullptr;
    if (!*descriptor || !ChangeFilePosition(handle, 0, OFFSET_BEGINNING)) {
        Close(handle);
        SetIoErrOfTask(DTERROR_UNKNOWN_DATATYPE);
        return BNULL;
    }
    const auto group = ULONG(GetTagData(DTA_GroupID, 0, attrs));
    if (group != 0 && group != (*descriptor)->groupID) {
        Close(handle);
        SetIoErrOfTask(ERROR_OBJECT_WRONG_TYPE);
        return BNULL;
    }
    return handle;
}

}  // namespace

void LoadDescriptors(const std::string &directory)
{
    std::lock_guard<std::mutex> guard(descriptorLock);
    descriptorDirectory = directory;
    descriptorList.reset();
}

Object *NewDTObjectA(CONST_STRPTR name, TagItem *attrs)
{
    auto sourceType = ULONG(GetTagData(DTA_SourceType, DTST_FILE, attrs));
    BPTR handle = BNULL;
    std::string baseName;
    if (sourceType == DTST_FILE || sourceType == DTST_MEMORY) {
        const Descriptor *descriptor = nullptr;
        handle = OpenSource(name, sourceType, attrs, &descriptor);
        if (handle == BNULL)
            return nullptr;
        baseName = descriptor->baseName;
        // Memory reaches the class as a file it must not reopen by name.
        sourceType = DTST_FILE;
    } else {
        // Data from elsewhere names its type itself.
        auto given = reinterpret_cast<CONST_STRPTR>(GetTagData(DTA_BaseName, 0, attrs));
        if (!given) {
            SetIoErrOfTask(ERROR_REQUIRED_ARG_MISSING);
            return nullptr;
        }
        baseName = given;
    }

    const std::string libraryName = "datatypes/" + baseName + ".datatype";
    Library *library = OpenLibrary(libraryName.c_str(), 0);
    Class *cl = library ? ClassOfLibrary(library) : nullptr;
    if (!cl) {
        CloseLibrary(library);
        Close(handle);
        SetIoErrOfTask(DTERROR_UNKNOWN_DATATYPE);
        return nullptr;
    }
    TagItem tags[] = {
        {DTA_Name, TagValue(name)},
        {DTA_SourceType, sourceType},
        {handle != BNULL ? Tag(DTA_Handle) : Tag(TAG_IGNORE), IPTR(handle)},
        {TAG_MORE, TagValue(attrs)},
    };
    Object *o = NewObjectA(cl, nullptr, tags);
    if (!o) {
        const LONG error = IoErrOfTask();
        CloseLibrary(library);
        SetIoErrOfTask(error);
    }
    return o;
}

void DisposeDTObject(Object *o)
{
    if (!o)
        return;
    // A datatype class's user data is its library base.
    auto library = reinterpret_cast<Library *>(OCLASS(o)->cl_UserData);
    DisposeObject(o);
    CloseLibrary(library);
}

ULONG SaveDTObjectA(Object *o, Window *, Requester *, CONST_STRPTR file, ULONG mode, BOOL, TagItem *attrs)
{
    if (!o || !file) {
        SetIoErrOfTask(ERROR_REQUIRED_ARG_MISSING);
        return 0;
    }
    BPTR handle = Open(file, MODE_NEWFILE);
    if (handle == BNULL)
        return 0;
    dtWrite message = {DTM_WRITE, nullptr, handle, mode, attrs};
    const auto written = ULONG(DoMethodA(o, reinterpret_cast<Msg>(&message)));
    const LONG error = IoErrOfTask();
    Close(handle);
    // No icon is written beside it: the stand-in has no Workbench.
    if (!written) {
        DeleteFile(file);
        SetIoErrOfTask(error);
    }
    return written;
}

CONST_STRPTR GetDTString(ULONG id)
{
    for (const ErrorText &entry : ErrorTexts)
        if (entry.id == id)
            return entry.text;
    return nullptr;
}

// The library's "main" interface: its vectors call the services above.
Interface *MakeDataTypesInterface(Library *base)
{
    auto i = NewInterface<DataTypesProgramIFace>(base, 1);
    i->vGetDTAttrsA = [](DataTypesIFace *, Object *o, TagItem *attrs) { return GetDTAttrsA(o, attrs); };
    i->vSetDTAttrsA = [](DataTypesIFace *, Object *o, Window *w, Requester *r, TagItem *attrs) {
        return SetDTAttrsA(o, w, r, attrs);
    };
    i->vNewDTObjectA = [](DataTypesIFace *, CONST_STRPTR name, TagItem *attrs) { return NewDTObjectA(name, attrs); };
    i->vDisposeDTObject = [](DataTypesIFace *, Object *o) { DisposeDTObject(o); };
    i->vGetDTString = [](DataTypesProgramIFace *, ULONG id) { return GetDTString(id); };
    // No window here to refresh: the method goes to the object alone.
    i->vDoDTMethodA = [](DataTypesProgramIFace *, Object *o, Window *, Requester *, Msg msg) {
        return o ? DoMethodA(o, msg) : 0;
    };
    i->vSaveDTObjectA = [](DataTypesProgramIFace *, Object *o, Window *w, Requester *r, CONST_STRPTR file, ULONG mode,
                           BOOL saveIcon, TagItem *attrs) { return SaveDTObjectA(o, w, r, file, mode, saveIcon, attrs); };
    return i;
}

}  // namespace standin
