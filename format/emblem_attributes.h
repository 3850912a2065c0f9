// The class's public face, its tags, records and values, as programs on the
// platform see it: one definition, the C header's, on the system's view of
// the platform.
#pragma once

#include "host/datatypes.h"
#include "host/intuition.h"
#include "host/utility.h"
#include "include/datatypes/emblemclass.h"

inline const EmblemElement *DirectoryElements(const EmblemDirectory *directory)
{
    return reinterpret_cast<const EmblemElement *>(directory + 1);
}
