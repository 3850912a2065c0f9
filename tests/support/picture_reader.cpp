#include "tests/support/picture_reader.h"

#include "format/emblem_attributes.h"

namespace testing_support {

std::vector<uint8_t> ReadRgba(standin::ProgramInterfaces &program, Object *o, const BitMapHeader &header)
{
    std::vector<uint8_t> rgba(size_t(header.bmh_Width) * header.bmh_Height * 4);
    pdtBlitPixelArray read = {PDTM_READPIXELARRAY, rgba.data(), PBPAFMT_RGBA, ULONG(header.bmh_Width) * 4, 0, 0,
                              header.bmh_Width, header.bmh_Height};
    if (!program.IIntuition->IDoMethodA(o, &read))
        rgba.clear();
    return rgba;
}

Picture ReadPicture(standin::ProgramInterfaces &program, const std::string &path, ULONG index, bool headerOnly)
{
    Picture picture;
    program.IDOS->SetIoErr(0);
    picture.object = program.IDataTypes->NewDTObject(path.c_str(), PDTA_WhichPicture, index, EMBLEMA_HeaderOnly, headerOnly,
                                                     EMBLEMA_GetInvalidCause, &picture.cause, TAG_DONE);
    if (!picture.object) {
        picture.code = program.IDOS->IoErr();
        return picture;
    }
    BitMapHeader *header = nullptr;
    IPTR numColors = 0;
    program.IDataTypes->GetDTAttrs(picture.object, PDTA_BitMapHeader, &header, PDTA_NumColors, &numColors, TAG_DONE);
    picture.header = *header;
    picture.numColors = ULONG(numColors);
    ColorRegister *colours = nullptr;
    ULONG *cregs = nullptr;
    if (program.IDataTypes->GetDTAttrs(picture.object, PDTA_ColorRegisters, &colours, PDTA_CRegs, &cregs, TAG_DONE) == 2) {
        picture.colours.assign(colours, colours + numColors);
        picture.cregs.assign(cregs, cregs + 3 * numColors);
    }
    IPTR type = 0, format = 0;
    program.IDataTypes->GetDTAttrs(picture.object, EMBLEMA_ElementType, &type, EMBLEMA_PayloadFormat, &format, TAG_DONE);
    picture.elementType = ULONG(type);
    picture.payloadFormat = ULONG(format);
    picture.state = standin::PictureStateOf(picture.object);
    picture.rgba = ReadRgba(program, picture.object, picture.header);
    program.IDataTypes->DisposeDTObject(picture.object);
    return picture;
}

}  // namespace testing_support
