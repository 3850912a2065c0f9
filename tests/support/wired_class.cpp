#include "tests/support/wired_class.h"

#include "class/deflate.h"
#include "standin/services.h"

namespace testing_support {

WiredClass::WiredClass(standin::ProgramInterfaces &p) : program(p)
{
    base.IExec = p.IExec;
    base.IDOS = p.IDOS;
    base.IIntuition = p.IIntuition;
    base.IUtility = p.IUtility;
    base.IDataTypes = p.IDataTypes;
    base.IGraphics = p.IGraphics;
    InitDeflate(p.IExec);
    cl.cl_Super = standin::FindPublicClass("picture.datatype");
    cl.cl_InstOffset = UWORD(cl.cl_Super->cl_InstOffset + cl.cl_Super->cl_InstSize);
    cl.cl_UserData = reinterpret_cast<IPTR>(&base);
}

Object *WiredClass::NewPicture(const std::string &path)
{
    return program.IIntuition->NewObject(nullptr, "picture.datatype", DTA_Name, path.c_str(), DTA_SourceType, DTST_FILE,
                                         TAG_DONE);
}

Object *WiredClass::NewPicture(const std::string &path, UWORD width, UWORD height, BitMapHeader **header)
{
    Object *o = NewPicture(path);
    *header = HeaderOf(o);
    (*header)->bmh_Width = width;
    (*header)->bmh_Height = height;
    return o;
}

BitMapHeader *WiredClass::HeaderOf(Object *o)
{
    BitMapHeader *header = nullptr;
    program.IDataTypes->GetDTAttrs(o, PDTA_BitMapHeader, &header, TAG_DONE);
    return header;
}

ElementInfo ElementWithPayload(ULONG type, UBYTE *payload, ULONG length)
{
    ElementInfo info{};
    ClassifyElement(type, &info);
    info.ei_DataLength = length;
    info.ei_Data = payload;
    return info;
}

}  // namespace testing_support
