// The class's own attributes, for programs: which element a picture came
// from and how its payload was coded. Read them with GetDTAttrs once the
// object exists; the class sets them while it loads.
#pragma once

#include "host/utility.h"

enum : Tag {
    EMBLEMA_Dummy = TAG_USER + 0x0E3B0000,
    EMBLEMA_ElementType = EMBLEMA_Dummy + 1,    // ULONG: the element's four characters, as MAKE_ID gives them
    EMBLEMA_PayloadFormat = EMBLEMA_Dummy + 2,  // ULONG: one of the EMBLEMPF_ values
};

enum : ULONG {
    EMBLEMPF_OneBit = 1,
    EMBLEMPF_Indexed = 2,
    EMBLEMPF_RunLength = 3,
    EMBLEMPF_Argb = 4,
    EMBLEMPF_Png = 5,
    EMBLEMPF_Jpeg2000 = 6,
};
