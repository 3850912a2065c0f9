// graphics: one-record bitmaps and rasters, counted and checked. Rows of a
// bitmap are padded to 16 bytes, so code that ignores BytesPerRow shows.
#include <cstdlib>
#include <cstring>
#include <map>
#include <mutex>

#include "standin/libraries.h"
#include "host/graphics.h"
#include "standin/internal.h"
#include "standin/services.h"

namespace standin {
namespace {

// What fresh planes hold: not cleared, and not zero either.
const UBYTE FreshPlaneByte = 0x5A;

// The size is kept as the caller gave it, because FreeRaster insists on the same pair, and the
// byte count is what goes back to the finite memory.
struct RasterRecord {
    ULONG width;
    ULONG height;
    uint64_t bytes;
};

// Guards both maps below. An address is a key only while its memory is handed out, so a second
// free finds no entry and ends in Fatal.
std::mutex graphicsLock;
std::map<const void *, RasterRecord> rasters;
std::map<const BitMap *, uint64_t> bitmaps;

uint64_t RasterSize(ULONG width, ULONG height)
{
    // Rows round up to whole 16-bit words: width 17 gives 32 >> 3 = 4 bytes, and width 9 gives 3,
    // which the mask lowers to 2. Width 0 comes to 0 bytes, which AllocRaster refuses.
    return uint64_t(height) * (((uint64_t(width) + 15) >> 3) & ~uint64_t(1));
}

}  // namespace

BitMap *AllocBitMap(ULONG width, ULONG height, ULONG depth, ULONG flags, BitMap *)
{
    // These limits let the row length and height fit the UWORD fields below: width 0xFFF0 needs
    // 8190 bytes, padded to 8192.
    if (depth < 1 || depth > 8 || width == 0 || height == 0 || width > 0xFFF0 || height > 0xFFFF)
        return nullptr;
    if (ShouldFail(Allocation::AllocBitMap))
        return nullptr;
    // Width 100 needs 13 bytes and gets 16; width 130 needs 17 and gets 32.
    const uint64_t bytesPerRow = ((uint64_t(width) + 7) / 8 + 15) & ~uint64_t(15);
    const uint64_t planeBytes = bytesPerRow * height;
    const uint64_t bytes = planeBytes * depth;
    // From here on every failure has to give the reservation back.
    if (!ReserveMemory(bytes))
        return nullptr;
    auto bitmap = static_cast<BitMap *>(std::calloc(1, sizeof(BitMap)));
    auto planes = static_cast<UBYTE *>(std::malloc(bytes));
    if (!bitmap || !planes) {
        std::free(bitmap);
        std::free(planes);
        ReleaseMemory(bytes);
        return nullptr;
    }
    std::memset(planes, (flags & 1) ? 0 : FreshPlaneByte, bytes);
    bitmap->BytesPerRow = UWORD(bytesPerRow);
    bitmap->Rows = UWORD(height);
    bitmap->Depth = UBYTE(depth);
    // All planes lie in one block: at 100 by 50 a plane takes 800 bytes, so Planes[2] starts at
    // 1600.
    for (ULONG i = 0; i < depth; i++)
        bitmap->Planes[i] = planes + i * planeBytes;
    {
        std::lock_guard<std::mutex> guard(graphicsLock);
        bitmaps[bitmap] = bytes;
    }
    CountUp(Resource::BitMap);
    return bitmap;
}

void FreeBitMap(BitMap *bitmap)
{
    if (!bitmap)
        return;
    uint64_t bytes;
    {
        std::lock_guard<std::mutex> guard(graphicsLock);
        auto found = bitmaps.find(bitmap);
        if (found == bitmaps.end())
            Fatal("FreeBitMap of a bitmap that AllocBitMap did not give");
        bytes = found->second;
        // The entry goes before the memory does. Once freed, the address may be given to another
        // thread, whose new entry must not be erased.
        bitmaps.erase(found);
    }
    // Planes[0] is the start of the one block, so this frees every plane. It is read from the
    // bitmap, which therefore goes second.
    std::free(bitmap->Planes[0]);
    std::free(bitmap);
    ReleaseMemory(bytes);
    CountDown(Resource::BitMap);
}

PLANEPTR AllocRaster(ULONG width, ULONG height)
{
    const uint64_t bytes = RasterSize(width, height);
    // The reservation is tried last, so that a refusal for either other reason leaves nothing to
    // release.
    if (bytes == 0 || ShouldFail(Allocation::AllocRaster) || !ReserveMemory(bytes))
        return nullptr;
    auto plane = static_cast<PLANEPTR>(std::malloc(bytes));
    if (!plane) {
        ReleaseMemory(bytes);
        return nullptr;
    }
    std::memset(plane, FreshPlaneByte, bytes);
    {
        std::lock_guard<std::mutex> guard(graphicsLock);
        rasters[plane] = RasterRecord{width, height, bytes};
    }
    CountUp(Resource::Raster);
    return plane;
}

void FreeRaster(PLANEPTR plane, ULONG width, ULONG height)
{
    uint64_t bytes;
    {
        std::lock_guard<std::mutex> guard(graphicsLock);
        auto found = rasters.find(plane);
        if (found == rasters.end())
            Fatal("FreeRaster of a plane that AllocRaster did not give");
        // Compares dimensions, not bytes: 17 by 10 and 32 by 10 both take 40 bytes, yet one cannot
        // be freed as the other.
        if (found->second.width != width || found->second.height != height)
            Fatal("FreeRaster with another size than AllocRaster was given");
        bytes = found->second.bytes;
        rasters.erase(found);
    }
    std::free(plane);
    ReleaseMemory(bytes);
    CountDown(Resource::Raster);
}

// The library's "main" interface: its vectors call the services above.
Interface *MakeGraphicsInterface(Library *base)
{
    auto i = NewInterface<GraphicsIFace>(base, 1);
    i->vAllocBitMap = [](GraphicsIFace *, ULONG w, ULONG h, ULONG d, ULONG f, BitMap *b) { return AllocBitMap(w, h, d, f, b); };
    i->vFreeBitMap = [](GraphicsIFace *, BitMap *b) { FreeBitMap(b); };
    i->vAllocRaster = [](GraphicsIFace *, ULONG w, ULONG h) { return AllocRaster(w, h); };
    i->vFreeRaster = [](GraphicsIFace *, PLANEPTR p, ULONG w, ULONG h) { FreeRaster(p, w, h); };
    return i;
}

}  // namespace standin
