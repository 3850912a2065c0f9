#ifndef DATATYPES_PICTURECLASS_H
#define DATATYPES_PICTURECLASS_H
/* The stand-in's datatypes/pictureclass.h: the datatypes and picture
   attributes, methods, records and values the stand-in gives. */

#ifndef EXEC_TYPES_H
#include <exec/types.h>
#endif
#ifndef UTILITY_TAGITEM_H
#include <utility/tagitem.h>
#endif
#ifndef INTUITION_CLASSUSR_H
#include <intuition/classusr.h>
#endif

#ifdef __cplusplus
#include "host/datatypes.h"
#else

#define DTA_Dummy (TAG_USER + 0x1000UL)
#define DTA_BaseName        (DTA_Dummy + 30)
#define DTA_GroupID         (DTA_Dummy + 31)
#define DTA_ErrorLevel      (DTA_Dummy + 32)
#define DTA_ErrorNumber     (DTA_Dummy + 33)
#define DTA_SourceAddress   (DTA_Dummy + 39)
#define DTA_SourceSize      (DTA_Dummy + 40)
#define DTA_Name            (DTA_Dummy + 100)
#define DTA_SourceType      (DTA_Dummy + 101)
#define DTA_Handle          (DTA_Dummy + 102)
#define DTA_ObjName         (DTA_Dummy + 109)
#define DTA_NominalVert     (DTA_Dummy + 124)
#define DTA_NominalHoriz    (DTA_Dummy + 125)
#define PDTA_BitMapHeader   (DTA_Dummy + 201)
#define PDTA_BitMap         (DTA_Dummy + 202)
#define PDTA_ColorRegisters (DTA_Dummy + 203)
#define PDTA_CRegs          (DTA_Dummy + 204)
#define PDTA_NumColors      (DTA_Dummy + 209)
#define PDTA_WhichPicture   (DTA_Dummy + 219)
#define PDTA_GetNumPictures (DTA_Dummy + 220)
#define PDTA_SourceMode     (DTA_Dummy + 250)
#define PDTA_DestMode       (DTA_Dummy + 251)
#define PDTA_MaskPlane      (DTA_Dummy + 258)

#define DTST_RAM       1UL
#define DTST_FILE      2UL
#define DTST_CLIPBOARD 3UL
#define DTST_MEMORY    5UL

#define GID_PICTURE MAKE_ID('p', 'i', 'c', 't')

#define PMODE_V42 0UL
#define PMODE_V43 1UL

#define PBPAFMT_RGB  0UL
#define PBPAFMT_RGBA 1UL
#define PBPAFMT_ARGB 2UL
#define PBPAFMT_LUT8 3UL

#define DTM_WRITE            0x650UL
#define DTM_WRITEPIXELARRAY  0x660UL
#define DTM_READPIXELARRAY   0x661UL
#define PDTM_WRITEPIXELARRAY DTM_WRITEPIXELARRAY
#define PDTM_READPIXELARRAY  DTM_READPIXELARRAY

#define DTWM_IFF 0UL
#define DTWM_RAW 1UL

#define mskNone                0
#define mskHasMask             1
#define mskHasTransparentColor 2
#define mskLasso               3
#define mskHasAlpha            4

#define DTERROR_UNKNOWN_DATATYPE    2000L
#define DTERROR_COULDNT_SAVE        2001L
#define DTERROR_COULDNT_OPEN        2002L
#define DTERROR_UNKNOWN_COMPRESSION 2006L
#define DTERROR_NOT_ENOUGH_DATA     2007L
#define DTERROR_INVALID_DATA        2008L
#define DTERROR_NOT_AVAILABLE       2009L

struct BitMapHeader
{
    UWORD bmh_Width;
    UWORD bmh_Height;
    WORD bmh_Left;
    WORD bmh_Top;
    UBYTE bmh_Depth;
    UBYTE bmh_Masking;
    UBYTE bmh_Compression;
    UBYTE bmh_Pad;
    UWORD bmh_Transparent;
    UBYTE bmh_XAspect;
    UBYTE bmh_YAspect;
    WORD bmh_PageWidth;
    WORD bmh_PageHeight;
};

struct pdtBlitPixelArray
{
    ULONG MethodID;
    APTR pbpa_PixelData;
    ULONG pbpa_PixelFormat;
    ULONG pbpa_PixelArrayMod;
    ULONG pbpa_Left;
    ULONG pbpa_Top;
    ULONG pbpa_Width;
    ULONG pbpa_Height;
};

struct dtWrite
{
    ULONG MethodID;
    struct GadgetInfo *dtw_GInfo;
    BPTR dtw_FileHandle;
    ULONG dtw_Mode;
    struct TagItem *dtw_AttrList;
};

#endif /* __cplusplus */
#endif /* DATATYPES_PICTURECLASS_H */
