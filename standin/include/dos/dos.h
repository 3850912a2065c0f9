#ifndef DOS_DOS_H
#define DOS_DOS_H
/* The stand-in's dos/dos.h: what a program returns, and the modes a file
   is opened in. */

#ifndef EXEC_TYPES_H
#include <exec/types.h>
#endif

#define RETURN_OK    0
#define RETURN_WARN  5
#define RETURN_ERROR 10
#define RETURN_FAIL  20

#ifndef __cplusplus
#define MODE_OLDFILE 1005L
#define MODE_NEWFILE 1006L
#else
#include "host/dos.h"
#endif

#endif /* DOS_DOS_H */
