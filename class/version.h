// The library's identity, written once: the build reads its version from
// here too.
#pragma once

#define EMBLEM_VERSION 52
#define EMBLEM_REVISION 3
#define EMBLEM_DATE "26.7.2008"

#define EMBLEM_TEXT_OF(x) #x
#define EMBLEM_TEXT(x) EMBLEM_TEXT_OF(x)
// "emblem.datatype 52.3 (26.7.2008)"
#define EMBLEM_ID_TEXT "emblem.datatype " EMBLEM_TEXT(EMBLEM_VERSION) "." EMBLEM_TEXT(EMBLEM_REVISION) " (" EMBLEM_DATE ")"
