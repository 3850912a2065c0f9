#include "tools/emblem/loaded_picture.h"

#include "tools/emblem/messages.h"

namespace emblem {

namespace {

const char *FormatName(ULONG format)
{
    switch (format) {
    case EMBLEMPF_OneBit: return "one-bit";
    case EMBLEMPF_Indexed: return "indexed";
    case EMBLEMPF_RunLength: return "run-length";
    case EMBLEMPF_Argb: return "ARGB";
    case EMBLEMPF_Png: return "PNG";
    case EMBLEMPF_Jpeg2000: return "JPEG 2000";
    default: return "unknown";
    }
}

}  // namespace

PayloadBlock::~PayloadBlock()
{
    if (bytes_)
        program_->IExec->FreeVec(bytes_);
}

PayloadBlock &PayloadBlock::operator=(PayloadBlock &&other) noexcept
{
    if (this != &other) {
        if (bytes_)
            program_->IExec->FreeVec(bytes_);
        program_ = other.program_;
        bytes_ = std::exchange(other.bytes_, nullptr);
        size_ = other.size_;
    }
    return *this;
}

LoadedPicture::LoadedPicture(standin::ProgramInterfaces &program, Object *object, bool fromDataTypes, PayloadBlock payload,
                             bool holdsPixels)
    : program_(program), object_(object), fromDataTypes_(fromDataTypes), payload_(std::move(payload)), holdsPixels_(holdsPixels)
{
}

LoadedPicture::~LoadedPicture()
{
    if (fromDataTypes_)
        program_.IDataTypes->DisposeDTObject(object_);
    else
        program_.IIntuition->DisposeObject(object_);
}

PictureInfo LoadedPicture::Info() const
{
    BitMapHeader *header = nullptr;
    IPTR colors = 0, type = 0, format = 0, family = EMBLEMFAM_Plain;
    CONST_STRPTR name = nullptr;
    program_.IDataTypes->GetDTAttrs(object_, PDTA_BitMapHeader, &header, PDTA_NumColors, &colors, DTA_ObjName, &name,
                                    EMBLEMA_ElementType, &type, EMBLEMA_PayloadFormat, &format, EMBLEMA_Family, &family,
                                    TAG_DONE);
    return PictureInfo{header->bmh_Width, header->bmh_Height, header->bmh_Depth, header->bmh_Masking, ULONG(colors),
                       name ? name : "", TypeName(ULONG(type)), FormatName(ULONG(format)), FamilyName(ULONG(family))};
}

ULONG LoadedPicture::Family() const
{
    IPTR family = EMBLEMFAM_Plain;
    program_.IDataTypes->GetDTAttrs(object_, EMBLEMA_Family, &family, TAG_DONE);
    return ULONG(family);
}

bool LoadedPicture::ReadInto(PngRows &rows) const
{
    BitMapHeader *header = nullptr;
    program_.IDataTypes->GetDTAttrs(object_, PDTA_BitMapHeader, &header, TAG_DONE);
    if (!header || header->bmh_Width != rows.width() || header->bmh_Height != rows.height())
        return false;
    pdtBlitPixelArray read = {PDTM_READPIXELARRAY, rows.pixels(), PBPAFMT_RGBA, ULONG(rows.rowBytes()), 0, 0,
                              rows.width(), rows.height()};
    return program_.IIntuition->IDoMethodA(object_, &read) != 0;
}

}  // namespace emblem
