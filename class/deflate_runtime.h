/* Read before each of libdeflate's sources as they are built into the
   library file: its default allocator is the class's, so that the file
   needs no C runtime. */
#ifndef EMBLEM_DEFLATE_RUNTIME_H
#define EMBLEM_DEFLATE_RUNTIME_H

#include <stddef.h>
#include <stdlib.h>

#ifdef __cplusplus
extern "C" {
#endif
void *EmblemDeflateAlloc(size_t size);
void EmblemDeflateFree(void *block);
#ifdef __cplusplus
}
#endif

#define malloc EmblemDeflateAlloc
#define free EmblemDeflateFree

#endif
