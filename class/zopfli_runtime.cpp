// What zopfli's sources call of the C runtime (class/zopfli_runtime.h
// renames those calls to these), in its arena.
// Its declarations, not its renaming of the C runtime.
#define EMBLEM_ZOPFLI_RUNTIME_ITSELF
#include "class/zopfli_runtime.h"

#include "class/zopfli_arena.h"

#if defined(__SANITIZE_ADDRESS__)
#define EMBLEM_ADDRESS_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define EMBLEM_ADDRESS_SANITIZER 1
#endif
#endif
#if defined(EMBLEM_ADDRESS_SANITIZER)
extern "C" void __asan_handle_no_return();
#endif

// In front of every block: its size class, and while unused the next
// unused block of that class.
struct alignas(16) ZopfliBlock {
    ZopfliBlock *zb_NextUnused;
    ULONG zb_Class;
};

struct alignas(16) ZopfliChunk {
    ZopfliChunk *zc_Next;
};

namespace {

// Chunks are of this many bytes at least; a block of a quarter of that or
// more has a chunk of its own.
const IPTR ChunkBytes = IPTR(4) << 20;

SignalSemaphore ArenaLock;
ZopfliArena *Current = nullptr;

ZopfliBlock *HeaderOf(void *block)
{
    return static_cast<ZopfliBlock *>(block) - 1;
}

IPTR ClassBytes(ULONG sizeClass)
{
    return IPTR(16) << sizeClass;
}

UBYTE *NewChunk(ZopfliArena *arena, IPTR bytes)
{
    if (bytes > 0xFFFFFFFFu - sizeof(ZopfliChunk))
        return nullptr;
    auto *chunk = static_cast<ZopfliChunk *>(arena->za_IExec->AllocVec(ULONG(sizeof(ZopfliChunk) + bytes), MEMF_SHARED));
    if (!chunk)
        return nullptr;
    chunk->zc_Next = arena->za_Chunks;
    arena->za_Chunks = chunk;
    return reinterpret_cast<UBYTE *>(chunk + 1);
}

}  // namespace

void InitZopfliArenas(ExecIFace *IExec)
{
    IExec->InitSemaphore(&ArenaLock);
}

void BeginZopfliArena(ZopfliArena *arena, ExecIFace *IExec)
{
    IExec->ObtainSemaphore(&ArenaLock);
    arena->za_Chunks = nullptr;
    arena->za_Free = nullptr;
    arena->za_Left = 0;
    for (ZopfliBlock *&unused : arena->za_Unused)
        unused = nullptr;
    arena->za_IExec = IExec;
    Current = arena;
}

void EndZopfliArena(ZopfliArena *arena)
{
    while (ZopfliChunk *chunk = arena->za_Chunks) {
        arena->za_Chunks = chunk->zc_Next;
        arena->za_IExec->FreeVec(chunk);
    }
    Current = nullptr;
    arena->za_IExec->ReleaseSemaphore(&ArenaLock);
}

// Zopfli checks few of its allocations: none returns NULL, each that
// cannot be had gives the parse up.
extern "C" void *EmblemZopfliAlloc(size_t size)
{
    ZopfliArena *arena = Current;
    ULONG sizeClass = 0;
    while (sizeClass < ZopfliSizeClasses && ClassBytes(sizeClass) < size)
        sizeClass++;
    if (sizeClass == ZopfliSizeClasses)
        EmblemZopfliGiveUp(1);
    ZopfliBlock *block = arena->za_Unused[sizeClass];
    if (block) {
        arena->za_Unused[sizeClass] = block->zb_NextUnused;
        return block + 1;
    }
    const IPTR bytes = sizeof(ZopfliBlock) + ClassBytes(sizeClass);
    if (bytes >= ChunkBytes / 4) {
        block = reinterpret_cast<ZopfliBlock *>(NewChunk(arena, bytes));
    } else {
        if (arena->za_Left < bytes) {
            arena->za_Free = NewChunk(arena, ChunkBytes);
            arena->za_Left = arena->za_Free ? ChunkBytes : 0;
        }
        block = reinterpret_cast<ZopfliBlock *>(arena->za_Free);
        arena->za_Free += bytes;
        arena->za_Left -= bytes;
    }
    if (!block)
        EmblemZopfliGiveUp(1);
    block->zb_Class = sizeClass;
    return block + 1;
}

extern "C" void *EmblemZopfliAllocZeroed(size_t count, size_t size)
{
    if (size != 0 && count > ~size_t(0) / size)
        EmblemZopfliGiveUp(1);
    auto *bytes = static_cast<unsigned char *>(EmblemZopfliAlloc(count * size));
    for (size_t i = 0; i < count * size; i++)
        bytes[i] = 0;
    return bytes;
}

extern "C" void *EmblemZopfliRealloc(void *block, size_t size)
{
    if (block && ClassBytes(HeaderOf(block)->zb_Class) >= size)
        return block;
    auto *made = static_cast<unsigned char *>(EmblemZopfliAlloc(size));
    if (block) {
        const IPTR kept = ClassBytes(HeaderOf(block)->zb_Class);
        const auto *old = static_cast<const unsigned char *>(block);
        for (IPTR i = 0; i < kept; i++)
            made[i] = old[i];
        EmblemZopfliFree(block);
    }
    return made;
}

extern "C" void EmblemZopfliFree(void *block)
{
    if (!block)
        return;
    ZopfliBlock *header = HeaderOf(block);
    header->zb_NextUnused = Current->za_Unused[header->zb_Class];
    Current->za_Unused[header->zb_Class] = header;
}

extern "C" void EmblemZopfliGiveUp(int)
{
#if defined(EMBLEM_ADDRESS_SANITIZER)
    // The frames jumped over leave their poisoned stack behind otherwise.
    __asan_handle_no_return();
#endif
    __builtin_longjmp(Current->za_GiveUp, 1);
}

// The natural logarithm, from the exponent and 2 atanh((m - 1) / (m + 1))
// of the mantissa m in [sqrt(1/2), sqrt(2)): within an ulp or two, which is
// all zopfli's cost model asks.
extern "C" double EmblemZopfliLog(double x)
{
    if (!(x > 0))
        return x == 0 ? -__builtin_inf() : __builtin_nan("");
    if (x == __builtin_inf())
        return x;
    int exponent = 0;
    while (x >= 1.4142135623730951)
        x *= 0.5, exponent++;
    while (x < 0.7071067811865476)
        x *= 2, exponent--;
    const double z = (x - 1) / (x + 1), z2 = z * z;
    double term = z, sum = 0;
    for (int n = 1; n < 60; n += 2) {
        sum += term / n;
        term *= z2;
    }
    return 2 * sum + exponent * 0.6931471805599453;
}

namespace {

void CopyItems(unsigned char *to, const unsigned char *from, size_t bytes)
{
    for (size_t i = 0; i < bytes; i++)
        to[i] = from[i];
}

// Sorts count items at items, using as many at spare.
void MergeSort(unsigned char *items, unsigned char *spare, size_t count, size_t size,
               int (*compare)(const void *, const void *))
{
    if (count < 2)
        return;
    const size_t half = count / 2;
    MergeSort(items, spare, half, size, compare);
    MergeSort(items + half * size, spare, count - half, size, compare);
    CopyItems(spare, items, half * size);
    const unsigned char *left = spare, *leftEnd = spare + half * size;
    const unsigned char *right = items + half * size, *rightEnd = items + count * size;
    unsigned char *out = items;
    while (left < leftEnd) {
        // Of equal items the left one first: the sort keeps their order.
        if (right < rightEnd && compare(right, left) < 0) {
            CopyItems(out, right, size);
            right += size;
        } else {
            CopyItems(out, left, size);
            left += size;
        }
        out += size;
    }
}

}  // namespace

// Stable, as the C runtime's merge sort is: zopfli sorts a few hundred
// Huffman leaves for every block it weighs, and their ties decide the codes
// it makes.
extern "C" void EmblemZopfliSort(void *base, size_t count, size_t size, int (*compare)(const void *, const void *))
{
    if (count < 2)
        return;
    auto *spare = static_cast<unsigned char *>(EmblemZopfliAlloc((count / 2) * size));
    MergeSort(static_cast<unsigned char *>(base), spare, count, size, compare);
    EmblemZopfliFree(spare);
}

extern "C" int EmblemZopfliPrint(void *, const char *, ...)
{
    return 0;
}

extern "C" size_t EmblemZopfliWrite(const void *, size_t, size_t count, void *)
{
    return count;
}
