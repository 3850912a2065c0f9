#include "class/png_elements.h"

#include "class/picture_pixels.h"
#include "class/png_payloads.h"
#include "format/write_catalogue.h"

namespace {

const ULONG ElementHeader = 8;

BOOL SameBytes(const UBYTE *a, const UBYTE *b, ULONG length)
{
    for (ULONG i = 0; i < length; i++)
        if (a[i] != b[i])
            return FALSE;
    return TRUE;
}

UBYTE *CopyOf(ExecIFace *IExec, const UBYTE *bytes, ULONG length)
{
    UBYTE *copy = static_cast<UBYTE *>(IExec->AllocVec(length, MEMF_SHARED));
    if (copy)
        IExec->CopyMem(bytes, copy, length);
    return copy;
}

// An element made already that this one would be byte for byte: of the
// same picture and the same PNG offered (ic09 and ic14 of one 512 x 512
// picture), or, for a PNG given alone, the same PNG bytes stored as they are.
const ElementToWrite *SameElement(const PictureToWrite &picture, const ElementToWrite *made, ULONG madeCount)
{
    for (ULONG i = 0; i < madeCount; i++) {
        const ElementToWrite &earlier = made[i];
        if (earlier.ew_Coding != CodePng)
            continue;
        if (earlier.ew_Identity == IdentityOf(picture) && earlier.ew_Png == picture.pw_Png)
            return &earlier;
        if (!picture.pw_Object && picture.pw_Png && earlier.ew_AsGiven &&
            earlier.ew_Length == ElementHeader + picture.pw_PngLength &&
            SameBytes(earlier.ew_Block + ElementHeader, picture.pw_Png, picture.pw_PngLength))
            return &earlier;
    }
    return nullptr;
}

// The PNG a picture came with, or the one the picture it was made of came
// with: whose colours its encodings keep.
const UBYTE *ColourSource(const PictureToWrite *pictures, ULONG index, ULONG *length)
{
    const PictureToWrite &picture =
        pictures[index].pw_Role == PictureMade ? pictures[pictures[index].pw_Source] : pictures[index];
    *length = picture.pw_PngLength;
    return picture.pw_Png;
}

// The smallest encoding of a picture of the same pixels and colours, made
// already.
const PictureToWrite *EncodedAlready(const PictureToWrite *pictures, ULONG index)
{
    const PictureToWrite &picture = pictures[index];
    ULONG length = 0, earlierLength = 0;
    const UBYTE *colours = ColourSource(pictures, index, &length);
    for (ULONG j = 0; j < index; j++) {
        const PictureToWrite &earlier = pictures[j];
        if (earlier.pw_Encoded && earlier.pw_Width == picture.pw_Width && earlier.pw_Height == picture.pw_Height &&
            ColourSource(pictures, j, &earlierLength) == colours &&
            (earlier.pw_Pixels == picture.pw_Pixels ||
             SameBytes(earlier.pw_Pixels, picture.pw_Pixels, picture.pw_Width * picture.pw_Height * 4)))
            return &earlier;
    }
    return nullptr;
}

}  // namespace

ULONG MakePngElement(ClassBase *base, PictureToWrite *pictures, ULONG index, const ElementToWrite *made, ULONG madeCount,
                     const PngCoders *coders, ElementToWrite *element, ULONG *cause)
{
    ExecIFace *IExec = base->IExec;
    PictureToWrite &picture = pictures[index];
    element->ew_Block = nullptr;
    element->ew_AsGiven = FALSE;
    if (const ElementToWrite *same = SameElement(picture, made, madeCount)) {
        element->ew_Block = CopyOf(IExec, same->ew_Block, same->ew_Length);
        element->ew_Length = same->ew_Length;
        element->ew_AsGiven = same->ew_AsGiven;
        return element->ew_Block ? 0 : ULONG(ERROR_NO_FREE_STORE);
    }
    ULONG result = 0;
    BOOL whole = FALSE;
    if (picture.pw_Png && !picture.pw_Object) {
        whole = PngIsWhole(base, picture.pw_Png, picture.pw_PngLength, picture.pw_Width, picture.pw_Height);
    } else if (picture.pw_Png) {
        result = LoadPixels(base, pictures, index, cause);
        whole = result == 0 && PngHoldsPicture(base, picture.pw_Png, picture.pw_PngLength, picture.pw_Pixels,
                                               picture.pw_Width, picture.pw_Height);
    }
    UBYTE *encoded = nullptr;
    ULONG encodedLength = 0;
    if (result == 0 && (!whole || coders->pc_Smallest))
        result = LoadPixels(base, pictures, index, cause);
    if (result == 0 && (!whole || coders->pc_Smallest)) {
        const PictureToWrite *earlier = coders->pc_Smallest ? EncodedAlready(pictures, index) : nullptr;
        if (earlier) {
            encoded = earlier->pw_Encoded;
            encodedLength = earlier->pw_EncodedLength;
        } else {
            ULONG sourceLength = 0, colourLength = 0;
            const UBYTE *source = ColourSource(pictures, index, &sourceLength);
            UBYTE *colour = nullptr;
            if (source)
                result = ColourChunksOf(base, source, sourceLength, &colour, &colourLength);
            if (result == 0)
                result = EncodePngElement(base, coders->pc_Compressor, coders->pc_Smallest ? coders->pc_Trial : nullptr,
                                          picture.pw_Pixels, picture.pw_Width, picture.pw_Height, colour, colourLength,
                                          &encoded, &encodedLength);
            IExec->FreeVec(colour);
            // Kept for a picture of the same pixels to come.
            if (result == 0 && coders->pc_Smallest) {
                picture.pw_Encoded = encoded;
                picture.pw_EncodedLength = encodedLength;
            }
        }
    }
    if (result != 0)
        return result;
    if (whole && (!encoded || encodedLength > ElementHeader + picture.pw_PngLength)) {
        element->ew_Block = static_cast<UBYTE *>(IExec->AllocVec(ElementHeader + picture.pw_PngLength, MEMF_SHARED));
        if (element->ew_Block)
            IExec->CopyMem(picture.pw_Png, element->ew_Block + ElementHeader, picture.pw_PngLength);
        element->ew_Length = ElementHeader + picture.pw_PngLength;
        element->ew_AsGiven = TRUE;
    } else if (coders->pc_Smallest) {
        element->ew_Block = CopyOf(IExec, encoded, encodedLength);
        element->ew_Length = encodedLength;
    } else {
        element->ew_Block = encoded;
        element->ew_Length = encodedLength;
        encoded = nullptr;
    }
    if (!coders->pc_Smallest)
        IExec->FreeVec(encoded);
    return element->ew_Block ? 0 : ULONG(ERROR_NO_FREE_STORE);
}
