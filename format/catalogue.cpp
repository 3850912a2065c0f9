#include "format/catalogue.h"

static const CatalogueEntry *FindEntry(ULONG type)
{
    for (const CatalogueEntry &entry : ElementCatalogue)
        if (entry.ce_Type == type)
            return &entry;
    return nullptr;
}

BOOL ClassifyElement(ULONG type, ElementInfo *info)
{
    *info = ElementInfo{};
    const CatalogueEntry *entry = FindEntry(type);
    if (!entry)
        return FALSE;
    info->ei_Type = type;
    info->ei_IsImage = entry->ce_IsImage;
    info->ei_IsMask = entry->ce_IsMask;
    info->ei_Width = entry->ce_Width;
    info->ei_Height = entry->ce_Height;
    info->ei_Channels = entry->ce_Channels;
    info->ei_BitsPerChannel = entry->ce_BitsPerChannel;
    info->ei_Depth = entry->ce_Depth;
    info->ei_Formats = entry->ce_Formats;
    info->ei_Numbering = entry->ce_Numbering;
    return TRUE;
}

ULONG FamilyOf(ULONG type)
{
    for (const FamilyEntry &entry : FamilyCatalogue)
        if (entry.fe_Type == type)
            return entry.fe_Family;
    return EMBLEMFAM_Plain;
}

ULONG MaskTypeFor(ULONG imageType)
{
    const CatalogueEntry *entry = FindEntry(imageType);
    return entry ? entry->ce_MaskType : 0;
}

UWORD ScaleOf(ULONG type)
{
    const CatalogueEntry *entry = FindEntry(type);
    return entry ? entry->ce_Scale : 1;
}

BOOL MayHoldPng(ULONG type)
{
    ElementInfo info;
    return ClassifyElement(type, &info) && (info.ei_Formats & FormatBit(EMBLEMPF_Png));
}
