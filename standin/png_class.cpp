// "png.datatype": a picture class over libspng. It reads its handle within
// a byte budget, decodes every PNG colour type to 8-bit RGBA and hands the
// pixels to "picture.datatype" as ARGB.
#include <spng.h>

#include <cstdlib>

#include "standin/classes.h"
#include "standin/internal.h"
#include "standin/pixel_order.h"
#include "standin/services.h"

namespace standin {
namespace {

// Far beyond any icon; what lies past it is refused, not read.
const int64_t ByteBudget = int64_t(64) << 20;
// Bounds each side, so a decoded picture takes at most 16384 * 16384 * 4 bytes, or 1 GiB, and a
// side always fits the header's UWORD fields.
const uint32_t SideLimit = 16384;
// Serves both as the limit for a single chunk and as the limit for all the chunk data libspng
// keeps.
const size_t ChunkLimit = size_t(16) << 20;

Class *pngClass = nullptr;

// Only a wrong signature says that the file is no PNG; a source that ends early and a lack of
// memory have their own codes, and all else counts as invalid data.
ULONG CodeOfSpng(int error)
{
    switch (error) {
    case SPNG_ESIGNATURE:
        return ERROR_OBJECT_WRONG_TYPE;
    case SPNG_IO_EOF:
    case SPNG_EOF:
    case SPNG_EIO:
        return DTERROR_NOT_ENOUGH_DATA;
    case SPNG_EMEM:
        return ERROR_NO_FREE_STORE;
    default:
        return DTERROR_INVALID_DATA;
    }
}

// The whole source in a block of its own; 0 or an error code.
ULONG ReadSource(BPTR handle, UBYTE **bytes, int64_t *size)
{
    *size = GetFileSize(handle);
    // -1 stands for a failure of either query, so the one test below covers both. The position
    // matters because only the bytes from there to the end are read: a file of 1000 bytes at
    // position 200 gives 800.
    const int64_t position = *size < 0 ? -1 : GetFilePosition(handle);
    if (position < 0)
        return ULONG(IoErr());
    *size -= position;
    // Checked before the casts below, which narrow the size to 32 bits.
    if (*size > ByteBudget)
        return ERROR_NO_FREE_STORE;
    *bytes = static_cast<UBYTE *>(AllocVec(ULONG(*size ? *size : 1), MEMF_ANY));
    if (!*bytes)
        return ERROR_NO_FREE_STORE;
    // From here on an error return leaves the block in *bytes, and NewPngObject frees it in either
    // case.
    const LONG got = Read(handle, *bytes, LONG(*size));
    if (got == -1)
        return ULONG(IoErr());
    if (got != *size)
        return DTERROR_NOT_ENOUGH_DATA;
    return 0;
}

ULONG Decode(Object *o, const UBYTE *png, size_t length)
{
    if (ShouldFail(Allocation::PngDecoder))
        return ERROR_NO_FREE_STORE;
    spng_ctx *ctx = spng_ctx_new(0);
    if (!ctx)
        return ERROR_NO_FREE_STORE;
    spng_set_image_limits(ctx, SideLimit, SideLimit);
    spng_set_chunk_limits(ctx, ChunkLimit, ChunkLimit);
    // The two actions are for critical and ancillary chunks; a bad checksum in either is an error.
    spng_set_crc_action(ctx, SPNG_CRC_ERROR, SPNG_CRC_ERROR);
    // Each step runs only if the one before succeeded, so error holds the first failure.
    int error = spng_set_png_buffer(ctx, png, length);
    spng_ihdr ihdr = {};
    if (!error)
        error = spng_get_ihdr(ctx, &ihdr);
    size_t size = 0;
    if (!error)
        error = spng_decoded_image_size(ctx, SPNG_FMT_RGBA8, &size);
    if (error) {
        spng_ctx_free(ctx);
        return CodeOfSpng(error);
    }
    // Decoded straight into the block the picture keeps, which a test can
    // fail as the AllocVec it stands for.
    if (ShouldFail(Allocation::AllocVec) || !ReserveMemory(size)) {
        spng_ctx_free(ctx);
        return ERROR_NO_FREE_STORE;
    }
    // The true says that the whole block will be written, as WritePixels says of a write that
    // covers the picture, so it need not be cleared.
    auto pixels = static_cast<UBYTE *>(AllocatePixels(size, true));
    if (!pixels) {
        ReleaseMemory(size);
        spng_ctx_free(ctx);
        return ERROR_NO_FREE_STORE;
    }
    // The flag applies a tRNS chunk to the alpha, so transparency given apart from the pixels is
    // kept.
    error = spng_decode_image(ctx, pixels, size, SPNG_FMT_RGBA8, SPNG_DECODE_TRNS);
    spng_ctx_free(ctx);
    ULONG result = error ? CodeOfSpng(error) : 0;
    if (!error) {
        // The order matters: AdoptArgbPixels refuses a picture whose header has no size or whose
        // source mode is not V43, so both are set first.
        BitMapHeader *header = nullptr;
        GetDTAttrsA(o, MakeTags(PDTA_BitMapHeader, &header, TAG_DONE));
        header->bmh_Width = UWORD(ihdr.width);
        header->bmh_Height = UWORD(ihdr.height);
        header->bmh_Depth = 32;
        header->bmh_Masking = mskHasAlpha;
        SetDTAttrsA(o, nullptr, nullptr,
                    MakeTags(DTA_NominalHoriz, ihdr.width, DTA_NominalVert, ihdr.height, PDTA_SourceMode, PMODE_V43,
                             TAG_DONE));
        // Done in place, one step per four bytes: a 48 by 48 picture has 9216 bytes and 2304
        // pixels.
        MoveAlpha(pixels, pixels, size / 4, true);
        // Once adopted, the block belongs to the picture, and the cleared pointer turns the
        // std::free below into a no-op. A refused block is freed there.
        if (AdoptArgbPixels(o, pixels))
            pixels = nullptr;
        else
            result = ERROR_NO_FREE_STORE;
    }
    std::free(pixels);
    ReleaseMemory(size);
    return result;
}

IPTR NewPngObject(Class *cl, Object *o, Msg msg)
{
    auto created = reinterpret_cast<Object *>(DoSuperMethodA(cl, o, msg));
    if (!created)
        return 0;
    BPTR handle = BNULL;
    GetDTAttrsA(created, MakeTags(DTA_Handle, &handle, TAG_DONE));
    UBYTE *bytes = nullptr;
    int64_t size = 0;
    // Stands when the object has no handle to read from.
    ULONG result = ERROR_REQUIRED_ARG_MISSING;
    if (handle != BNULL)
        result = ReadSource(handle, &bytes, &size);
    if (result == 0)
        result = Decode(created, bytes, size_t(size));
    // The compressed bytes can go whatever the outcome, as the decoded pixels are in a block of
    // their own.
    FreeVec(bytes);
    if (result == 0)
        return reinterpret_cast<IPTR>(created);
    // Disposal starts at this class and climbs to the picture class, which frees anything it
    // already took.
    _Msg dispose = {OM_DISPOSE};
    CoerceMethodA(cl, created, &dispose);
    // Set after the disposal, so that nothing done there can replace the cause the caller will
    // read.
    SetIoErrOfTask(LONG(result));
    return 0;
}

IPTR PngDispatcher(Class *cl, Object *o, Msg msg)
{
    if (msg->MethodID == OM_NEW)
        return NewPngObject(cl, o, msg);
    return DoSuperMethodA(cl, o, msg);
}

Class *ObtainPngEngine(DTClassIFace *)
{
    return pngClass;
}

}  // namespace

Interface *MakePngDataTypeInterface(Library *base)
{
    // The superclass is looked up by name, so it must have been added already. The instance size
    // is 0 because all state is kept by the picture class.
    pngClass = MakeClass("png.datatype", "picture.datatype", nullptr, 0, 0);
    pngClass->cl_Dispatcher.h_Entry = PngDispatcher;
    // DisposeDTObject closes the library through it.
    pngClass->cl_UserData = reinterpret_cast<IPTR>(base);
    AddClass(pngClass);
    auto i = NewInterface<DTClassIFace>(base, 1);
    i->vObtainEngine = ObtainPngEngine;
    return i;
}

void FreePngClass()
{
    // Still null when the boot options left this library out, since the class is made along with
    // its interface.
    if (pngClass)
        FreeClass(pngClass);
    pngClass = nullptr;
}

}  // namespace standin
