#include "container/scan.h"

#include "container/big_endian.h"
#include "library/class_base.h"

static const QUAD FirstElement = 8;

// The Read's own result: 8 for a whole header, -1 after a failure.
static LONG ReadElementHeader(DOSIFace *IDOS, BPTR fh, ElementHeader *header)
{
    UBYTE bytes[8];
    const LONG got = IDOS->Read(fh, bytes, sizeof bytes);
    if (got == sizeof bytes) {
        header->eh_Type = ReadBigEndian32(bytes);
        header->eh_Length = ReadBigEndian32(bytes + 4);
    }
    return got;
}

ULONG ScanElements(Class *cl, BPTR fh, ElementHeader *header, ElementInfo *info, ULONG wantedType, ULONG wantedIndex,
                   ULONG *count)
{
    DOSIFace *IDOS = BaseOf(cl)->IDOS;
    ULONG pictures = 0;

    if (!IDOS->ChangeFilePosition(fh, FirstElement, OFFSET_BEGINNING))
        return IDOS->IoErr();

    LONG got;
    while ((got = ReadElementHeader(IDOS, fh, header)) == 8) {
        if (header->eh_Length <= 8)
            return DTERROR_INVALID_DATA;
        if (ClassifyElement(header->eh_Type, info)) {
            if (!count) {
                if (wantedType ? header->eh_Type == wantedType : info->ei_IsImage && pictures == wantedIndex)
                    return 0;
            }
            if (info->ei_IsImage)
                pictures++;
        }
        // Widened unsigned, so the skip is always forward.
        if (!IDOS->ChangeFilePosition(fh, QUAD(header->eh_Length - 8), OFFSET_CURRENT))
            return IDOS->IoErr();
    }

    if (count) {
        *count = pictures;
        // A successful Read need not clear IoErr: only a failed one counts.
        return got == -1 ? ULONG(IDOS->IoErr()) : 0;
    }
    return DTERROR_NOT_AVAILABLE;
}
