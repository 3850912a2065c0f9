// A Save As: an object the class loaded, written with no pictures named
// and no fill asked for, writes the whole icon of its file again, read anew through the handle
// the object keeps (DTA_Handle): of each size, scale and family the
// deepest picture, the dark family nested, and the elements no picture
// comes from kept as they are.
#pragma once

#include "class/class_base.h"
#include "format/emblem_attributes.h"

struct SaveAsSource {
    UBYTE *sa_File;  // the file's bytes, which the kept elements point into
    ULONG sa_FileLength;
    EmblemDirectory *sa_Directory;
    Object **sa_Loaded;  // the pictures loaded for the write, to dispose
    ULONG sa_LoadedCount;
    EmblemPicture *sa_Plain;  // each list ended by an empty entry
    EmblemPicture *sa_Dark;
    EmblemRawElement *sa_Others;
    // Pictures of the selected and template families, which a write makes
    // nothing of, and those of a size the profile holds no element for.
    ULONG sa_LeftOut;
};

// Whether a write of o with these tags is a Save As.
BOOL IsSaveAs(Class *cl, Object *o, TagItem *tags);

// The pictures and elements of o's file for the write; 0, or a DOS or
// datatypes code (DTERROR_COULDNT_SAVE with *cause EMBLEMWC_SourceGone when
// the file no longer holds the element o was loaded from, as after a save
// over it emptied it). Whatever the result, FreeSaveAsSource after.
ULONG ReadSaveAsSource(Class *cl, Object *o, ULONG profile, SaveAsSource *source, ULONG *cause);
void FreeSaveAsSource(ClassBase *base, SaveAsSource *source);
