#ifndef PROTO_DATATYPES_H
#define PROTO_DATATYPES_H
/* The stand-in's proto/datatypes.h. */
#include <proto/interfaces.h>
#endif
