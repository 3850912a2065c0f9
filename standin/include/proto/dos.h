#ifndef PROTO_DOS_H
#define PROTO_DOS_H
/* The stand-in's proto/dos.h. */
#include <proto/interfaces.h>
#endif
