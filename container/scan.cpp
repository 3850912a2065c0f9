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

namespace {

enum class Find { Nothing, Type, ClassicPicture, NewerPicture };

// One walk from the first element: pictures are counted apart, the 22
// classic types' and the newer ones', since the newer are numbered after
// all of the classic. Ends with 0 at a find, 2009 at the end of the file.
struct Walk {
    DOSIFace *IDOS;
    BPTR fh;
    ElementHeader *header;
    ElementInfo *info;
    ULONG classic = 0;
    ULONG newer = 0;
    LONG lastRead = 0;

    ULONG Run(Find find, ULONG wanted)
    {
        classic = newer = 0;
        if (!IDOS->ChangeFilePosition(fh, FirstElement, OFFSET_BEGINNING))
            return IDOS->IoErr();
        while ((lastRead = ReadElementHeader(IDOS, fh, header)) == 8) {
            if (header->eh_Length <= 8)
                return DTERROR_INVALID_DATA;
            if (ClassifyElement(header->eh_Type, info)) {
                ULONG &counter = info->ei_IsNewer ? newer : classic;
                if (Found(find, wanted, counter))
                    return 0;
                if (info->ei_IsImage)
                    counter++;
            }
            // Widened unsigned, so the skip is always forward.
            if (!IDOS->ChangeFilePosition(fh, QUAD(header->eh_Length - 8), OFFSET_CURRENT))
                return IDOS->IoErr();
        }
        return DTERROR_NOT_AVAILABLE;
    }

    bool Found(Find find, ULONG wanted, ULONG counter) const
    {
        switch (find) {
        case Find::Type:
            return header->eh_Type == wanted;
        case Find::ClassicPicture:
            return info->ei_IsImage && !info->ei_IsNewer && counter == wanted;
        case Find::NewerPicture:
            return info->ei_IsImage && info->ei_IsNewer && counter == wanted;
        default:
            return false;
        }
    }
};

}  // namespace

ULONG ScanElements(Class *cl, BPTR fh, ElementHeader *header, ElementInfo *info, ULONG wantedType, ULONG wantedIndex,
                   ULONG *count)
{
    Walk walk{BaseOf(cl)->IDOS, fh, header, info};

    if (count) {
        const ULONG result = walk.Run(Find::Nothing, 0);
        if (result != DTERROR_NOT_AVAILABLE)
            return result;
        *count = walk.classic + walk.newer;
        // A successful Read need not clear IoErr: only a failed one counts.
        return walk.lastRead == -1 ? ULONG(walk.IDOS->IoErr()) : 0;
    }
    if (wantedType)
        return walk.Run(Find::Type, wantedType);

    const ULONG result = walk.Run(Find::ClassicPicture, wantedIndex);
    if (result != DTERROR_NOT_AVAILABLE || wantedIndex < walk.classic || wantedIndex - walk.classic >= walk.newer)
        return result;
    return walk.Run(Find::NewerPicture, wantedIndex - walk.classic);
}
