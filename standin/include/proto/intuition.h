#ifndef PROTO_INTUITION_H
#define PROTO_INTUITION_H
/* The stand-in's proto/intuition.h. */
#include <proto/interfaces.h>
#endif
