/*
 * Readies a picture object for ARGB pixels and turns a refusal it reports through its error
 * attributes into a result code, 0 standing for success.
 */
#include "decoders/object_attributes.h"

#include "library/class_base.h"

ULONG RefusalResult(LONG errorLevel, LONG errorNumber)
{
    if (errorLevel == 0)
        return 0;
    return errorNumber != 0 ? ULONG(errorNumber) : ERROR_NO_FREE_STORE;
}

ULONG PreparePixelArray(Class *cl, Object *o, ULONG width, ULONG height)
{
    // Both start at 0, so an object that reports nothing counts as willing.
    LONG errorLevel = 0;
    LONG errorNumber = 0;
    BaseOf(cl)->IDataTypes->SetDTAttrs(o, nullptr, nullptr, DTA_NominalHoriz, width, DTA_NominalVert, height,
                                       PDTA_SourceMode, PMODE_V43, DTA_ErrorLevel, &errorLevel, DTA_ErrorNumber,
                                       &errorNumber, TAG_DONE);
    return RefusalResult(errorLevel, errorNumber);
}
