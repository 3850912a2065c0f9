// The result of a Read or seek that returned its failure value.
#pragma once

#include "host/datatypes.h"
#include "host/dos.h"

// IoErr's code; a failure that gives none is still a failure, so it is
// then reported as data that could not be had.
inline ULONG IoFailure(DOSIFace *IDOS)
{
    const LONG code = IDOS->IoErr();
    return code != 0 ? ULONG(code) : DTERROR_NOT_ENOUGH_DATA;
}
