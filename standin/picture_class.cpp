// "picture.datatype": holds what a picture subclass hands it — header,
// colours, pixels, bitmap and mask — frees it at dispose, and gives the
// picture back as RGBA.
#include <cstdlib>
#include <cstring>

#include "standin/classes.h"
#include "standin/internal.h"
#include "standin/pixel_order.h"
#include "standin/services.h"

namespace standin {
namespace {

// Marks an object whose pixelFormat was not yet set by a write or an adopted block.
const ULONG NoPixels = ~0u;

// The instance data of each picture object. OM_NEW sets only sourceMode, pixelFormat and the
// refusal before it takes attributes, so the rest must already be zero when the superclass returns
// the object: AdoptBitMap and SetColourCount release whatever the old pointers hold.
struct PictureData {
    BitMapHeader header;
    ULONG numColors;
    ColorRegister *colorRegisters;
    // Three longwords for each colour, in a table apart from colorRegisters but always resized
    // with it.
    ULONG *cregs;
    ULONG sourceMode;
    UBYTE *pixels;
    ULONG pixelFormat;
    // Counts successful writes, an adopted block being one of them.
    ULONG pixelWrites;
    BitMap *bitmap;
    PLANEPTR mask;
    // The size the header gave when the mask was adopted. The header can be changed later through
    // the pointer GetAttribute gives out, and FreeRaster must still get the mask's own size.
    ULONG maskWidth;
    ULONG maskHeight;
    bool refuses;  // this object refuses attributes, with this error number
    LONG refusal;
};

PictureData *DataOf(Class *cl, Object *o)
{
    return static_cast<PictureData *>(INST_DATA(cl, o));
}

ULONG BytesPerPixel(ULONG format)
{
    return format == PBPAFMT_ARGB ? 4 : 1;
}

void SetColourCount(PictureData *data, ULONG count)
{
    // Setting a count, even the same one, throws the old colours away and starts both tables at
    // zero. A count of 256 makes 256 registers and 768 longwords; 0 leaves both pointers null.
    std::free(data->colorRegisters);
    std::free(data->cregs);
    data->numColors = count;
    // Exactly count entries, so that a write past them is caught.
    data->colorRegisters = count ? static_cast<ColorRegister *>(std::calloc(count, sizeof(ColorRegister))) : nullptr;
    data->cregs = count ? static_cast<ULONG *>(std::calloc(count * 3, sizeof(ULONG))) : nullptr;
}

void AdoptBitMap(PictureData *data, BitMap *bitmap)
{
    // Handing over the bitmap already held must not free it, as it stays in use.
    if (data->bitmap != bitmap)
        FreeBitMap(data->bitmap);
    data->bitmap = bitmap;
}

void AdoptMask(PictureData *data, PLANEPTR mask)
{
    // The old mask is freed with the size remembered for it, before that size is replaced. The
    // header's width and height must be filled in before a mask is handed over, since they are
    // taken from it here.
    if (data->mask && data->mask != mask)
        FreeRaster(data->mask, data->maskWidth, data->maskHeight);
    data->mask = mask;
    data->maskWidth = data->header.bmh_Width;
    data->maskHeight = data->header.bmh_Height;
}

// Returns whether the attributes were taken. A refusing object still
// becomes the owner of a bitmap or mask handed to it.
bool TakeAttributes(PictureData *data, TagItem *attrs)
{
    // The error pointers may stand anywhere in the tag list, so they are only collected in the
    // loop and written through after it.
    LONG *errorLevel = nullptr;
    LONG *errorNumber = nullptr;
    const TagItem *state = attrs;
    while (const TagItem *tag = NextTagItem(&state)) {
        switch (tag->ti_Tag) {
        case DTA_ErrorLevel:
            errorLevel = reinterpret_cast<LONG *>(tag->ti_Data);
            break;
        case DTA_ErrorNumber:
            errorNumber = reinterpret_cast<LONG *>(tag->ti_Data);
            break;
        case PDTA_BitMap:
            AdoptBitMap(data, reinterpret_cast<BitMap *>(tag->ti_Data));
            break;
        case PDTA_MaskPlane:
            AdoptMask(data, reinterpret_cast<PLANEPTR>(tag->ti_Data));
            break;
        case PDTA_NumColors:
            if (!data->refuses)
                SetColourCount(data, ULONG(tag->ti_Data));
            break;
        case PDTA_SourceMode:
            if (!data->refuses)
                data->sourceMode = ULONG(tag->ti_Data);
            break;
        }
    }
    if (!data->refuses)
        return true;
    // Both pointers are optional; a caller that gave neither learns of the refusal by the result
    // alone.
    if (errorLevel)
        *errorLevel = 1;
    if (errorNumber)
        *errorNumber = data->refusal;
    return false;
}

// For dispose only: the pixel pointer is freed but not cleared. It goes to std::free, so a block
// given to AdoptArgbPixels must come from an allocator that matches.
void ReleasePicture(PictureData *data)
{
    AdoptBitMap(data, nullptr);
    AdoptMask(data, nullptr);
    SetColourCount(data, 0);
    std::free(data->pixels);
}

bool InsidePicture(const PictureData *data, const pdtBlitPixelArray *blit)
{
    // Added in 64 bits so that a huge offset cannot wrap back into the picture: left 0xFFFFFFFF
    // with width 2 gives 4294967297, where 32 bits would give 1.
    const uint64_t right = uint64_t(blit->pbpa_Left) + blit->pbpa_Width;
    const uint64_t bottom = uint64_t(blit->pbpa_Top) + blit->pbpa_Height;
    return blit->pbpa_Width > 0 && blit->pbpa_Height > 0 && right <= data->header.bmh_Width &&
           bottom <= data->header.bmh_Height;
}

IPTR WritePixels(PictureData *data, pdtBlitPixelArray *blit)
{
    const ULONG format = blit->pbpa_PixelFormat;
    // An object takes pixels only in V43 mode and only while it has no bitmap, and later writes
    // must keep the format of the first. A write that reaches outside the picture is refused
    // whole, not clipped.
    if (data->sourceMode != PMODE_V43 || (format != PBPAFMT_LUT8 && format != PBPAFMT_ARGB) ||
        !InsidePicture(data, blit) || (data->pixels && data->pixelFormat != format) || data->bitmap)
        return 0;
    const ULONG bpp = BytesPerPixel(format);
    const size_t rowBytes = size_t(data->header.bmh_Width) * bpp;
    if (!data->pixels) {
        // Cleared only where this write leaves pixels unwritten.
        const bool whole = blit->pbpa_Width == data->header.bmh_Width && blit->pbpa_Height == data->header.bmh_Height;
        const size_t bytes = size_t(data->header.bmh_Height) * rowBytes;
        data->pixels = static_cast<UBYTE *>(AllocatePixels(bytes, whole));
        if (!data->pixels)
            return 0;
        // Set only once the block exists, so a failed allocation leaves the object open to either
        // format.
        data->pixelFormat = format;
    }
    const auto *source = static_cast<const UBYTE *>(blit->pbpa_PixelData);
    for (ULONG y = 0; y < blit->pbpa_Height; y++) {
        // For an ARGB picture 48 wide, rowBytes is 192, so a write at left 5, top 2 starts at 2 *
        // 192 + 5 * 4 = 404.
        UBYTE *row = data->pixels + (blit->pbpa_Top + y) * rowBytes + size_t(blit->pbpa_Left) * bpp;
        // pbpa_PixelArrayMod is the distance in bytes between the caller's rows, which may be
        // longer than the part copied.
        std::memcpy(row, source + size_t(y) * blit->pbpa_PixelArrayMod, size_t(blit->pbpa_Width) * bpp);
    }
    data->pixelWrites++;
    return 1;
}

// The colour index of a pixel, from the pixel array or the bitmap's planes.
ULONG IndexAt(const PictureData *data, ULONG x, ULONG y)
{
    // One byte per pixel is assumed here; ReadPixels handles ARGB pixels before it gets this far.
    // It also makes sure that a bitmap exists when there are no pixels.
    if (data->pixels)
        return data->pixels[size_t(y) * data->header.bmh_Width + x];
    ULONG index = 0;
    for (ULONG plane = 0; plane < data->bitmap->Depth; plane++) {
        // The leftmost pixel is the highest bit of its byte: x = 10 lies in byte 1 and is shifted
        // down by 5. Each plane gives one bit of the index, plane 0 the lowest, so bits 1, 0, 1
        // from planes 0, 1 and 2 make index 5.
        const UBYTE byte = data->bitmap->Planes[plane][size_t(y) * data->bitmap->BytesPerRow + x / 8];
        index |= ULONG((byte >> (7 - x % 8)) & 1) << plane;
    }
    return index;
}

UBYTE AlphaAt(const PictureData *data, ULONG x, ULONG y)
{
    // A mask counts only when the header announces it; otherwise the pixel is opaque.
    if (data->header.bmh_Masking != mskHasMask || !data->mask)
        return 0xFF;
    const ULONG rowLength = (data->maskWidth + 7) / 8;
    return (data->mask[size_t(y) * rowLength + x / 8] >> (7 - x % 8)) & 1 ? 0xFF : 0;
}

// RGBA or ARGB, whatever the picture holds: palette colours with the mask's
// alpha, or the ARGB bytes as written.
IPTR ReadPixels(PictureData *data, pdtBlitPixelArray *blit)
{
    const bool truecolour = data->pixels && data->pixelFormat == PBPAFMT_ARGB;
    const ULONG format = blit->pbpa_PixelFormat;
    // Reading works from written pixels or from a bitmap, and needs one of them. Unlike writing,
    // it does not depend on the source mode.
    if ((format != PBPAFMT_RGBA && format != PBPAFMT_ARGB) || !InsidePicture(data, blit) ||
        (!data->pixels && !data->bitmap))
        return 0;
    auto *out = static_cast<UBYTE *>(blit->pbpa_PixelData);
    if (truecolour) {
        // Goes row by row because the picture's rows are packed while the caller's are
        // pbpa_PixelArrayMod bytes apart.
        for (ULONG y = 0; y < blit->pbpa_Height; y++) {
            const UBYTE *row = data->pixels + ((size_t(blit->pbpa_Top) + y) * data->header.bmh_Width + blit->pbpa_Left) * 4;
            UBYTE *pixel = out + size_t(y) * blit->pbpa_PixelArrayMod;
            if (format == PBPAFMT_ARGB)
                std::memcpy(pixel, row, size_t(blit->pbpa_Width) * 4);
            else
                MoveAlpha(row, pixel, blit->pbpa_Width, false);
        }
        return 1;
    }
    // Where red, green, blue and alpha go in each four bytes.
    const int red = format == PBPAFMT_ARGB ? 1 : 0, alpha = format == PBPAFMT_ARGB ? 0 : 3;
    for (ULONG y = 0; y < blit->pbpa_Height; y++) {
        UBYTE *pixel = out + size_t(y) * blit->pbpa_PixelArrayMod;
        for (ULONG x = 0; x < blit->pbpa_Width; x++, pixel += 4) {
            const ULONG px = blit->pbpa_Left + x;
            const ULONG py = blit->pbpa_Top + y;
            const ULONG index = IndexAt(data, px, py);
            // An index beyond the palette reads as black, since the table holds exactly numColors
            // entries and is null when there are none.
            const ColorRegister colour = index < data->numColors ? data->colorRegisters[index] : ColorRegister{0, 0, 0};
            pixel[red] = colour.red;
            pixel[red + 1] = colour.green;
            pixel[red + 2] = colour.blue;
            pixel[alpha] = AlphaAt(data, px, py);
        }
    }
    return 1;
}

// A result of 0 makes the dispatcher pass the question to the superclass, so it covers both an
// unknown attribute and a colour table that does not exist.
IPTR GetAttribute(PictureData *data, opGet *message)
{
    IPTR value;
    switch (message->opg_AttrID) {
    case PDTA_BitMapHeader:
        // This is the live header, not a copy: a subclass fills in the picture's size by writing
        // through it.
        value = reinterpret_cast<IPTR>(&data->header);
        break;
    case PDTA_NumColors:
        value = data->numColors;
        break;
    case PDTA_ColorRegisters:
        if (!data->colorRegisters)
            return 0;
        value = reinterpret_cast<IPTR>(data->colorRegisters);
        break;
    case PDTA_CRegs:
        if (!data->cregs)
            return 0;
        value = reinterpret_cast<IPTR>(data->cregs);
        break;
    case PDTA_SourceMode:
        value = data->sourceMode;
        break;
    case PDTA_BitMap:
        // A missing bitmap or mask is still answered, with null as its value, unlike a missing
        // colour table.
        value = reinterpret_cast<IPTR>(data->bitmap);
        break;
    case PDTA_MaskPlane:
        value = reinterpret_cast<IPTR>(data->mask);
        break;
    default:
        return 0;
    }
    *message->opg_Storage = value;
    return 1;
}

IPTR PictureDispatcher(Class *cl, Object *o, Msg msg)
{
    switch (msg->MethodID) {
    case OM_NEW: {
        // The superclass makes the object, so the instance data is found through the returned
        // pointer and not through o.
        auto created = reinterpret_cast<Object *>(DoSuperMethodA(cl, o, msg));
        if (!created)
            return 0;
        PictureData *data = DataOf(cl, created);
        data->sourceMode = PMODE_V42;
        data->pixelFormat = NoPixels;
        // Must be settled before the first attributes are taken, because TakeAttributes acts on
        // it.
        data->refuses = RefusalForNewObject(&data->refusal);
        // The result is ignored on purpose of flow: a refusing object is still created, and its
        // error reaches the caller through the error tags.
        TakeAttributes(data, reinterpret_cast<opSet *>(msg)->ops_AttrList);
        return reinterpret_cast<IPTR>(created);
    }
    case OM_DISPOSE:
        // Our blocks go first, since the superclass disposes of the object whose instance data
        // points to them.
        ReleasePicture(DataOf(cl, o));
        return DoSuperMethodA(cl, o, msg);
    case OM_SET:
    case OM_UPDATE: {
        PictureData *data = DataOf(cl, o);
        // A refused set ends here and the superclass never sees the attributes.
        if (!TakeAttributes(data, reinterpret_cast<opSet *>(msg)->ops_AttrList))
            return 0;
        return DoSuperMethodA(cl, o, msg);
    }
    case OM_GET:
        if (GetAttribute(DataOf(cl, o), reinterpret_cast<opGet *>(msg)))
            return 1;
        return DoSuperMethodA(cl, o, msg);
    case PDTM_WRITEPIXELARRAY:
        return WritePixels(DataOf(cl, o), reinterpret_cast<pdtBlitPixelArray *>(msg));
    case PDTM_READPIXELARRAY:
        return ReadPixels(DataOf(cl, o), reinterpret_cast<pdtBlitPixelArray *>(msg));
    case DTM_WRITE:
        // No ILBM writer here: IFF, and any mode a subclass passes on, is
        // refused as the platform refuses what a class cannot write, the
        // probe with no file included.
        SetIoErrOfTask(ERROR_NOT_IMPLEMENTED);
        return 0;
    default:
        return DoSuperMethodA(cl, o, msg);
    }
}

// Lets PictureDataOf recognise this class among an object's superclasses.
Class *pictureClass = nullptr;

}  // namespace

void FreePictureClass()
{
    FreeClass(pictureClass);
    pictureClass = nullptr;
}

Class *MakePictureClass(Class *dataTypesClass)
{
    Class *cl = MakeClass("picture.datatype", nullptr, dataTypesClass, sizeof(PictureData), 0);
    cl->cl_Dispatcher.h_Entry = PictureDispatcher;
    AddClass(cl);
    pictureClass = cl;
    return cl;
}

namespace {

PictureData *PictureDataOf(Object *o)
{
    // The object is usually of a subclass, and INST_DATA needs the very class the data belongs to,
    // so the chain is climbed until this class turns up.
    Class *cl = OCLASS(o);
    while (cl && cl != pictureClass)
        cl = cl->cl_Super;
    if (!cl)
        Fatal("the stand-in's picture state of an object that is no picture");
    return DataOf(cl, o);
}

}  // namespace

bool AdoptArgbPixels(Object *o, UBYTE *pixels)
{
    // Takes over the block only when it returns true; on false the caller still owns it. The
    // header's size and V43 mode must be set beforehand and the object must hold no pixels or
    // bitmap. The block must hold width * height * 4 bytes, as its size is not passed and cannot
    // be checked.
    PictureData *data = PictureDataOf(o);
    if (data->sourceMode != PMODE_V43 || data->pixels || data->bitmap || data->header.bmh_Width == 0 ||
        data->header.bmh_Height == 0)
        return false;
    data->pixels = pixels;
    data->pixelFormat = PBPAFMT_ARGB;
    data->pixelWrites++;
    return true;
}

PictureState PictureStateOf(Object *o)
{
    const PictureData *data = PictureDataOf(o);
    return PictureState{data->sourceMode, data->pixelFormat, data->pixelWrites, data->bitmap != nullptr,
                        data->mask != nullptr, data->numColors};
}

}  // namespace standin
