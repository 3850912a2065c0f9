// One optimal parse's blocks, for zopfli's sources built into the class.
// Its blocks come in sizes of powers of two, from chunks the arena takes
// from AllocVec a few megabytes at a time, and a block zopfli frees is kept
// for the next of its size: a parse asks exec for memory a few dozen times,
// not for each of its hundreds of thousands of blocks. When memory runs out
// the parse is given up (a jump back to za_GiveUp) and the arena frees
// every chunk. Zopfli finds its arena through one pointer, so one parse
// runs at a time, under a semaphore.
#pragma once

#include "host/exec.h"

struct ZopfliBlock;
struct ZopfliChunk;

// Blocks of 16 << n bytes, n below this.
inline constexpr ULONG ZopfliSizeClasses = 28;

struct ZopfliArena {
    // __builtin_setjmp's buffer: five words.
    void *za_GiveUp[5];
    ZopfliChunk *za_Chunks;
    UBYTE *za_Free;  // of the newest chunk, and how much of it is left
    IPTR za_Left;
    ZopfliBlock *za_Unused[ZopfliSizeClasses];
    ExecIFace *za_IExec;
};

void InitZopfliArenas(ExecIFace *IExec);
// Holds the semaphore from here to EndZopfliArena.
void BeginZopfliArena(ZopfliArena *arena, ExecIFace *IExec);
void EndZopfliArena(ZopfliArena *arena);
