// exec memory: blocks with a header that knows their size, counted, from a
// finite memory.
#include <atomic>
#include <cstdlib>
#include <cstring>
#include <sys/mman.h>

#include "standin/internal.h"
#include "standin/services.h"

namespace standin {
namespace {

// Accounts for memory against one limit, which callers charge through ReserveMemory and refund
// through ReleaseMemory. AllocVec puts a header in front of each block, from which FreeVec learns
// the size to refund; the header's own bytes are not charged. AllocatePixels stays outside the
// limit.
const uint64_t BlockMagic = 0x456D626C656D4256ull;

// The finite memory that blocks, bitmaps and rasters share.
std::atomic<uint64_t> memoryInUse{0};
uint64_t memorySize = uint64_t(1) << 30;

// Aligned to 16 so that the block behind it is too.
struct alignas(16) BlockHeader {
    uint64_t magic;
    uint64_t size;
};

}  // namespace

bool ReserveMemory(uint64_t bytes)
{
    uint64_t inUse = memoryInUse.load();
    do {
        // Subtracting avoids the wrap that inUse + bytes could have. The first test covers a limit
        // lowered below what is in use: 120 used of 100 would make the difference huge.
        if (inUse > memorySize || bytes > memorySize - inUse)
            return false;
    } while (!memoryInUse.compare_exchange_weak(inUse, inUse + bytes));
    return true;
}

void ReleaseMemory(uint64_t bytes)
{
    memoryInUse -= bytes;
}

void SetMemorySize(uint64_t bytes)
{
    memorySize = bytes;
}

void *AllocatePixels(size_t bytes, bool written)
{
    const size_t HugePage = size_t(2) << 20;
    if (bytes < 2 * HugePage)
        return written ? std::malloc(bytes) : std::calloc(bytes, 1);
    // aligned_alloc wants a multiple of the alignment: 5 MiB becomes 6 MiB.
    const size_t rounded = (bytes + HugePage - 1) / HugePage * HugePage;
    void *pixels = std::aligned_alloc(HugePage, rounded);
    if (!pixels)
        return nullptr;
    madvise(pixels, rounded, MADV_HUGEPAGE);
    // Clears the bytes asked for, not the tail added by rounding.
    if (!written)
        std::memset(pixels, 0, bytes);
    return pixels;
}

APTR AllocVec(ULONG size, ULONG flags)
{
    if (ShouldFail(Allocation::AllocVec) || !ReserveMemory(size))
        return nullptr;
    auto header = static_cast<BlockHeader *>(std::malloc(sizeof(BlockHeader) + size));
    if (!header) {
        ReleaseMemory(size);
        return nullptr;
    }
    header->magic = BlockMagic;
    header->size = size;
    if (flags & MEMF_CLEAR)
        std::memset(header + 1, 0, size);
    CountUp(Resource::Block);
    return header + 1;
}

void FreeVec(APTR block)
{
    if (!block)
        return;
    BlockHeader *header = static_cast<BlockHeader *>(block) - 1;
    if (header->magic != BlockMagic)
        Fatal("FreeVec of a block that AllocVec did not give");
    header->magic = 0;
    ReleaseMemory(header->size);
    std::free(header);
    CountDown(Resource::Block);
}

void CopyMem(const void *source, APTR dest, ULONG size)
{
    if (size == 0)
        return;
    const auto *s = static_cast<const UBYTE *>(source);
    auto *d = static_cast<UBYTE *>(dest);
    // Areas that merely touch, as with d == s + size, pass.
    if (s < d + size && d < s + size)
        Fatal("CopyMem with overlapping areas");
    std::memcpy(d, s, size);
}

}  // namespace standin
