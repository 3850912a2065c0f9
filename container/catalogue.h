// The element types the system knows, and what each one holds.
#pragma once

#include "host/types.h"

struct ElementInfo {
    ULONG ei_Type;
    UWORD ei_IsImage;
    UWORD ei_IsMask;
    UWORD ei_Width;
    UWORD ei_Height;
    UWORD ei_Channels;
    UWORD ei_BitsPerChannel;
    UWORD ei_Depth;
    ULONG ei_DataLength;
    UBYTE *ei_Data;
};

struct CatalogueEntry {
    ULONG ce_Type;
    UWORD ce_IsImage;
    UWORD ce_IsMask;
    UWORD ce_Width;
    UWORD ce_Height;
    UWORD ce_Channels;
    UWORD ce_BitsPerChannel;
    UWORD ce_Depth;
    ULONG ce_MaskType;
};

// type, picture, mask, width, height, channels, bits per channel, bits per pixel, mask element
inline constexpr CatalogueEntry ElementCatalogue[] = {
    {MAKE_ID('I', 'C', 'N', '#'), 1, 1, 32, 32, 1, 1, 1, MAKE_ID('I', 'C', 'N', '#')},
    {MAKE_ID('i', 'c', 'l', '4'), 1, 0, 32, 32, 1, 4, 4, MAKE_ID('I', 'C', 'N', '#')},
    {MAKE_ID('i', 'c', 'l', '8'), 1, 0, 32, 32, 1, 8, 8, MAKE_ID('I', 'C', 'N', '#')},
    {MAKE_ID('i', 'l', '3', '2'), 1, 0, 32, 32, 4, 8, 32, MAKE_ID('l', '8', 'm', 'k')},
    {MAKE_ID('l', '8', 'm', 'k'), 0, 1, 32, 32, 1, 8, 8, 0},
    {MAKE_ID('i', 'c', 's', '#'), 1, 1, 16, 16, 1, 1, 1, MAKE_ID('i', 'c', 's', '#')},
    {MAKE_ID('i', 'c', 's', '4'), 1, 0, 16, 16, 1, 4, 4, MAKE_ID('i', 'c', 's', '#')},
    {MAKE_ID('i', 'c', 's', '8'), 1, 0, 16, 16, 1, 8, 8, MAKE_ID('i', 'c', 's', '#')},
    {MAKE_ID('i', 's', '3', '2'), 1, 0, 16, 16, 4, 8, 32, MAKE_ID('s', '8', 'm', 'k')},
    {MAKE_ID('s', '8', 'm', 'k'), 0, 1, 16, 16, 1, 8, 8, 0},
    {MAKE_ID('i', 'c', 'm', '#'), 1, 1, 16, 12, 1, 1, 1, MAKE_ID('i', 'c', 'm', '#')},
    {MAKE_ID('i', 'c', 'm', '4'), 1, 0, 16, 12, 1, 4, 4, MAKE_ID('i', 'c', 'm', '#')},
    {MAKE_ID('i', 'c', 'm', '8'), 1, 0, 16, 12, 1, 8, 8, MAKE_ID('i', 'c', 'm', '#')},
    {MAKE_ID('i', 'c', 'h', '#'), 1, 1, 48, 48, 1, 1, 1, MAKE_ID('i', 'c', 'h', '#')},
    {MAKE_ID('i', 'c', 'h', '4'), 1, 0, 48, 48, 1, 4, 4, MAKE_ID('i', 'c', 'h', '#')},
    {MAKE_ID('i', 'c', 'h', '8'), 1, 0, 48, 48, 1, 8, 8, MAKE_ID('i', 'c', 'h', '#')},
    {MAKE_ID('i', 'h', '3', '2'), 1, 0, 48, 48, 4, 8, 32, MAKE_ID('h', '8', 'm', 'k')},
    {MAKE_ID('h', '8', 'm', 'k'), 0, 1, 48, 48, 1, 8, 8, 0},
    {MAKE_ID('i', 't', '3', '2'), 1, 0, 128, 128, 4, 8, 32, MAKE_ID('t', '8', 'm', 'k')},
    {MAKE_ID('t', '8', 'm', 'k'), 0, 1, 128, 128, 1, 8, 8, 0},
    {MAKE_ID('i', 'c', '0', '8'), 1, 0, 256, 256, 4, 8, 32, 0},
    {MAKE_ID('i', 'c', '0', '9'), 1, 0, 512, 512, 4, 8, 32, 0},
};

constexpr bool DepthsAgree()
{
    for (const CatalogueEntry &e : ElementCatalogue)
        if (e.ce_Depth != e.ce_Channels * e.ce_BitsPerChannel)
            return false;
    return true;
}
static_assert(DepthsAgree(), "bits per pixel is channels times bits per channel");

BOOL ClassifyElement(ULONG type, ElementInfo *info);
ULONG MaskTypeFor(ULONG imageType);
