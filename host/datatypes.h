// datatypes and the picture class: attributes, records, methods, errors.
#pragma once

// Stands for the platform's <datatypes/pictureclass.h>: a header that includes that one
// behind its guard takes this instead.
#define DATATYPES_PICTURECLASS_H

#include "intuition.h"

enum : Tag {
    DTA_Dummy = TAG_USER + 0x1000,
    DTA_ErrorLevel = DTA_Dummy + 32,
    DTA_ErrorNumber = DTA_Dummy + 33,
    DTA_BaseName = DTA_Dummy + 30,
    DTA_GroupID = DTA_Dummy + 31,
    DTA_SourceAddress = DTA_Dummy + 39,
    DTA_SourceSize = DTA_Dummy + 40,
    DTA_Name = DTA_Dummy + 100,
    DTA_SourceType = DTA_Dummy + 101,
    DTA_Handle = DTA_Dummy + 102,
    DTA_ObjName = DTA_Dummy + 109,
    DTA_NominalVert = DTA_Dummy + 124,
    DTA_NominalHoriz = DTA_Dummy + 125,
    PDTA_BitMapHeader = DTA_Dummy + 201,
    PDTA_BitMap = DTA_Dummy + 202,
    PDTA_ColorRegisters = DTA_Dummy + 203,
    PDTA_CRegs = DTA_Dummy + 204,
    PDTA_NumColors = DTA_Dummy + 209,
    PDTA_WhichPicture = DTA_Dummy + 219,
    PDTA_GetNumPictures = DTA_Dummy + 220,
    PDTA_SourceMode = DTA_Dummy + 250,
    PDTA_DestMode = DTA_Dummy + 251,
    PDTA_MaskPlane = DTA_Dummy + 258,
};

enum : ULONG {
    DTST_RAM = 1,
    DTST_FILE = 2,
    DTST_CLIPBOARD = 3,
    DTST_MEMORY = 5,
};

inline constexpr ULONG GID_PICTURE = MAKE_ID('p', 'i', 'c', 't');

// dth_Flags of a descriptor.
enum : UWORD {
    DTF_TYPE_MASK = 0x000F,
    DTF_BINARY = 0,
    DTF_ASCII = 1,
    DTF_IFF = 2,
    DTF_MISC = 3,
    DTF_CASE = 0x0010,
};

// What a descriptor tells the datatypes library about a kind of data. A
// negative mask word matches any byte.
struct DataTypeHeader {
    CONST_STRPTR dth_Name;
    CONST_STRPTR dth_BaseName;
    CONST_STRPTR dth_Pattern;
    const WORD *dth_Mask;
    ULONG dth_GroupID;
    ULONG dth_ID;
    WORD dth_MaskLen;
    WORD dth_Pad;
    UWORD dth_Flags;
    UWORD dth_Priority;
};

enum : ULONG {
    PMODE_V42 = 0,
    PMODE_V43 = 1,
};

enum : ULONG {
    PBPAFMT_RGB = 0,
    PBPAFMT_RGBA = 1,
    PBPAFMT_ARGB = 2,
    PBPAFMT_LUT8 = 3,
};

enum : ULONG {
    DTM_WRITE = 0x650,
    DTM_WRITEPIXELARRAY = 0x660,
    DTM_READPIXELARRAY = 0x661,
    PDTM_WRITEPIXELARRAY = DTM_WRITEPIXELARRAY,
    PDTM_READPIXELARRAY = DTM_READPIXELARRAY,
};

enum : UBYTE {
    mskNone = 0,
    mskHasMask = 1,
    mskHasTransparentColor = 2,
    mskLasso = 3,
    mskHasAlpha = 4,
};

enum : ULONG {
    DTERROR_UNKNOWN_DATATYPE = 2000,
    DTERROR_COULDNT_SAVE = 2001,
    DTERROR_COULDNT_OPEN = 2002,
    DTERROR_UNKNOWN_COMPRESSION = 2006,
    DTERROR_NOT_ENOUGH_DATA = 2007,
    DTERROR_INVALID_DATA = 2008,
    DTERROR_NOT_AVAILABLE = 2009,
};

HOST_PACKED_BEGIN

struct BitMapHeader {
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

struct ColorRegister {
    UBYTE red;
    UBYTE green;
    UBYTE blue;
};

struct pdtBlitPixelArray {
    ULONG MethodID;
    APTR pbpa_PixelData;
    ULONG pbpa_PixelFormat;
    ULONG pbpa_PixelArrayMod;
    ULONG pbpa_Left;
    ULONG pbpa_Top;
    ULONG pbpa_Width;
    ULONG pbpa_Height;
};

HOST_PACKED_END

static_assert(sizeof(BitMapHeader) == 20);
static_assert(sizeof(ColorRegister) == 3);
// With the platform's 32-bit pointers, the messages are the platform's own
// size (the PowerPC build checks these).
#if UINTPTR_MAX == 0xFFFFFFFFu
static_assert(sizeof(TagItem) == 8 && sizeof(pdtBlitPixelArray) == 32);
static_assert(sizeof(opSet) == 12 && sizeof(opGet) == 12);
#endif

struct Window;
struct Requester;
struct GadgetInfo;

// DTM_WRITE: the object written to a file the caller opened and closes.
struct dtWrite {
    ULONG MethodID;
    GadgetInfo *dtw_GInfo;
    BPTR dtw_FileHandle;
    ULONG dtw_Mode;
    TagItem *dtw_AttrList;
};

enum : ULONG {
    DTWM_IFF = 0,  // as the group's IFF form: ILBM for pictures
    DTWM_RAW = 1,  // in the class's own format
};

struct DataTypesIFace : Interface {
    ULONG (*vGetDTAttrsA)(DataTypesIFace *Self, Object *o, TagItem *attrs);
    ULONG (*vSetDTAttrsA)(DataTypesIFace *Self, Object *o, Window *win, Requester *req, TagItem *attrs);
    Object *(*vNewDTObjectA)(DataTypesIFace *Self, CONST_STRPTR name, TagItem *attrs);
    void (*vDisposeDTObject)(DataTypesIFace *Self, Object *o);

    ULONG GetDTAttrsA(Object *o, TagItem *attrs) { return vGetDTAttrsA(this, o, attrs); }
    ULONG SetDTAttrsA(Object *o, Window *win, Requester *req, TagItem *attrs) { return vSetDTAttrsA(this, o, win, req, attrs); }
    Object *NewDTObjectA(CONST_STRPTR name, TagItem *attrs) { return vNewDTObjectA(this, name, attrs); }
    template <typename... Args>
    Object *NewDTObject(CONST_STRPTR name, Args... tags)
    {
        auto list = MakeTags(tags...);
        return NewDTObjectA(name, list);
    }
    void DisposeDTObject(Object *o) { vDisposeDTObject(this, o); }
    template <typename... Args>
    ULONG GetDTAttrs(Object *o, Args... tags)
    {
        auto list = MakeTags(tags...);
        return GetDTAttrsA(o, list);
    }
    template <typename... Args>
    ULONG SetDTAttrs(Object *o, Window *win, Requester *req, Args... tags)
    {
        auto list = MakeTags(tags...);
        return SetDTAttrsA(o, win, req, list);
    }
};

// The "main" interface of a datatype class library.
struct DTClassIFace : Interface {
    Class *(*vObtainEngine)(DTClassIFace *Self);

    Class *ObtainEngine() { return vObtainEngine(this); }
};
