#ifndef PROTO_EXEC_H
#define PROTO_EXEC_H
/* The stand-in's proto/exec.h. */
#include <proto/interfaces.h>
#endif
