#ifndef PROTO_INTERFACES_H
#define PROTO_INTERFACES_H
/* The interfaces the stand-in's start-up code (standin/startup.cpp) opens
   for a program before its main, as the platform's start-up code and its
   automatic library opening do; proto/exec.h, proto/dos.h,
   proto/intuition.h and proto/datatypes.h each give them. The stand-in's
   interfaces are C++ records, so a program that calls them is built as
   C++. */

#ifndef __cplusplus
#error "the stand-in's interfaces are C++ records: build the program as C++"
#endif

#include "standin/platform.h"

extern standin::ExecProgramIFace *IExec;
extern standin::DOSProgramIFace *IDOS;
extern standin::IntuitionProgramIFace *IIntuition;
extern standin::DataTypesProgramIFace *IDataTypes;

#endif /* PROTO_INTERFACES_H */
