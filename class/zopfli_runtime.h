/* Read before each of zopfli's sources as they are built into the library
   file: what they call of the C runtime, given by the class. Its blocks
   come from one parse's arena, which a failed allocation leaves whole, and
   its messages (for its verbose modes alone) go nowhere. */
#ifndef EMBLEM_ZOPFLI_RUNTIME_H
#define EMBLEM_ZOPFLI_RUNTIME_H

#include <stddef.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <math.h>

#ifdef __cplusplus
extern "C" {
#endif
void *EmblemZopfliAlloc(size_t size);
void *EmblemZopfliAllocZeroed(size_t count, size_t size);
void *EmblemZopfliRealloc(void *block, size_t size);
void EmblemZopfliFree(void *block);
__attribute__((noreturn)) void EmblemZopfliGiveUp(int status);
double EmblemZopfliLog(double x);
void EmblemZopfliSort(void *base, size_t count, size_t size, int (*compare)(const void *, const void *));
int EmblemZopfliPrint(void *stream, const char *format, ...);
size_t EmblemZopfliWrite(const void *data, size_t size, size_t count, void *stream);
#ifdef __cplusplus
}
#endif

#ifndef EMBLEM_ZOPFLI_RUNTIME_ITSELF
#define malloc EmblemZopfliAlloc
#define calloc EmblemZopfliAllocZeroed
#define realloc EmblemZopfliRealloc
#define free EmblemZopfliFree
#define exit EmblemZopfliGiveUp
#define log EmblemZopfliLog
#define qsort EmblemZopfliSort
#define fprintf EmblemZopfliPrint
#define fwrite EmblemZopfliWrite
#undef stderr
#define stderr ((void *)0)
#endif

#endif
