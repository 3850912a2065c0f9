// graphics: bitmaps and rasters.
#pragma once

#include "exec.h"

HOST_PACKED_BEGIN
struct BitMap {
    UWORD BytesPerRow;
    UWORD Rows;
    UBYTE Flags;
    UBYTE Depth;
    UWORD pad;
    PLANEPTR Planes[8];
};
HOST_PACKED_END

struct GraphicsIFace : Interface {
    BitMap *(*vAllocBitMap)(GraphicsIFace *Self, ULONG width, ULONG height, ULONG depth, ULONG flags, BitMap *friendBitMap);
    void (*vFreeBitMap)(GraphicsIFace *Self, BitMap *bitMap);
    PLANEPTR (*vAllocRaster)(GraphicsIFace *Self, ULONG width, ULONG height);
    void (*vFreeRaster)(GraphicsIFace *Self, PLANEPTR plane, ULONG width, ULONG height);

    BitMap *AllocBitMap(ULONG width, ULONG height, ULONG depth, ULONG flags, BitMap *friendBitMap)
    {
        return vAllocBitMap(this, width, height, depth, flags, friendBitMap);
    }
    void FreeBitMap(BitMap *bitMap) { vFreeBitMap(this, bitMap); }
    PLANEPTR AllocRaster(ULONG width, ULONG height) { return vAllocRaster(this, width, height); }
    void FreeRaster(PLANEPTR plane, ULONG width, ULONG height) { vFreeRaster(this, plane, width, height); }
};
