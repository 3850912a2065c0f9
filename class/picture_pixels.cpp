#include "class/picture_pixels.h"

#include "format/emblem_attributes.h"
#include "format/png_layout.h"

ULONG ReadPictureSize(ClassBase *base, PictureToWrite *picture)
{
    if (!picture->pw_Object) {
        if (!ReadPngSize(picture->pw_Png, picture->pw_PngLength, &picture->pw_Width, &picture->pw_Height))
            return EMBLEMWC_PngUndecodable;
        // What the PNG datatype makes of every PNG.
        picture->pw_Depth = 32;
    } else {
        BitMapHeader *header = nullptr;
        base->IDataTypes->GetDTAttrs(picture->pw_Object, PDTA_BitMapHeader, &header, TAG_DONE);
        if (!header)
            return EMBLEMWC_NoPixels;
        picture->pw_Width = header->bmh_Width;
        picture->pw_Height = header->bmh_Height;
        picture->pw_Depth = header->bmh_Depth;
    }
    return picture->pw_Width == 0 || picture->pw_Height == 0 ? ULONG(EMBLEMWC_ZeroSize) : 0;
}

namespace {

// A PNG given alone decoded into an object of the PNG datatype's, which
// must be of the size its header gave.
Object *DecodePng(ClassBase *base, const PictureToWrite &picture, ULONG *result)
{
    Object *png = base->IDataTypes->NewDTObject(nullptr, DTA_SourceType, DTST_MEMORY, DTA_SourceAddress, picture.pw_Png,
                                                DTA_SourceSize, picture.pw_PngLength, DTA_GroupID, GID_PICTURE,
                                                PDTA_DestMode, PMODE_V43, TAG_DONE);
    if (!png) {
        const LONG code = base->IDOS->IoErr();
        *result = code ? ULONG(code) : ULONG(DTERROR_INVALID_DATA);
        return nullptr;
    }
    BitMapHeader *header = nullptr;
    base->IDataTypes->GetDTAttrs(png, PDTA_BitMapHeader, &header, TAG_DONE);
    if (header && header->bmh_Width == picture.pw_Width && header->bmh_Height == picture.pw_Height)
        return png;
    base->IDataTypes->DisposeDTObject(png);
    *result = DTERROR_INVALID_DATA;
    return nullptr;
}

// The picture's own object, or its PNG decoded into one; NULL with the
// code and cause when the PNG cannot be decoded.
Object *ObjectOf(ClassBase *base, const PictureToWrite &picture, ULONG *result, ULONG *cause)
{
    if (picture.pw_Object)
        return picture.pw_Object;
    Object *png = DecodePng(base, picture, result);
    if (!png)
        *cause = EMBLEMWC_PngUndecodable;
    return png;
}

// An object that gives no pixels: the caller's, or the PNG datatype's.
ULONG Unreadable(BOOL decoded, ULONG *cause)
{
    *cause = decoded ? ULONG(EMBLEMWC_PngUndecodable) : ULONG(EMBLEMWC_NoPixels);
    return decoded ? ULONG(DTERROR_INVALID_DATA) : ULONG(ERROR_REQUIRED_ARG_MISSING);
}

}  // namespace

ULONG LoadPixels(ClassBase *base, PictureToWrite *pictures, ULONG index, ULONG *cause)
{
    PictureToWrite &picture = pictures[index];
    if (picture.pw_Pixels)
        return 0;
    if (picture.pw_Role == PictureMade) {
        // The fill made those of other sizes: this one is its source again.
        const ULONG result = LoadPixels(base, pictures, picture.pw_Source, cause);
        picture.pw_Pixels = pictures[picture.pw_Source].pw_Pixels;
        return result;
    }
    ExecIFace *IExec = base->IExec;
    ULONG result = 0;
    Object *object = ObjectOf(base, picture, &result, cause);
    if (!object)
        return result;
    picture.pw_Pixels = static_cast<UBYTE *>(IExec->AllocVec(picture.pw_Width * picture.pw_Height * 4, MEMF_SHARED));
    picture.pw_OwnsPixels = picture.pw_Pixels != nullptr;
    if (!picture.pw_Pixels) {
        result = ERROR_NO_FREE_STORE;
    } else {
        pdtBlitPixelArray read = {PDTM_READPIXELARRAY, picture.pw_Pixels, PBPAFMT_ARGB, picture.pw_Width * 4, 0, 0,
                                  picture.pw_Width, picture.pw_Height};
        if (!base->IIntuition->IDoMethodA(object, &read))
            result = Unreadable(!picture.pw_Object, cause);
    }
    if (object != picture.pw_Object)
        base->IDataTypes->DisposeDTObject(object);
    return result;
}

ULONG OpenPictureRows(ClassBase *base, const PictureToWrite *picture, PictureRows *rows, ULONG *cause)
{
    *rows = {picture, nullptr, FALSE, nullptr};
    if (picture->pw_Pixels)
        return 0;
    ULONG result = 0;
    rows->pr_Object = ObjectOf(base, *picture, &result, cause);
    rows->pr_Decoded = !picture->pw_Object;
    if (!rows->pr_Object)
        return result;
    rows->pr_Row = static_cast<UBYTE *>(base->IExec->AllocVec(picture->pw_Width * 4, MEMF_SHARED));
    return rows->pr_Row ? 0 : ULONG(ERROR_NO_FREE_STORE);
}

ULONG ReadPictureRow(ClassBase *base, PictureRows *rows, ULONG y, const UBYTE **row, ULONG *cause)
{
    const PictureToWrite &picture = *rows->pr_Picture;
    if (picture.pw_Pixels) {
        *row = picture.pw_Pixels + y * picture.pw_Width * 4;
        return 0;
    }
    *row = rows->pr_Row;
    pdtBlitPixelArray read = {PDTM_READPIXELARRAY, rows->pr_Row, PBPAFMT_ARGB, picture.pw_Width * 4, 0, y, picture.pw_Width, 1};
    return base->IIntuition->IDoMethodA(rows->pr_Object, &read) ? 0 : Unreadable(rows->pr_Decoded, cause);
}

void ClosePictureRows(ClassBase *base, PictureRows *rows)
{
    base->IExec->FreeVec(rows->pr_Row);
    if (rows->pr_Decoded && rows->pr_Object)
        base->IDataTypes->DisposeDTObject(rows->pr_Object);
    *rows = {nullptr, nullptr, FALSE, nullptr};
}
