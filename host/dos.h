// dos: reading and seeking in files, secondary errors, file names.
#pragma once

#include "exec.h"

struct DOSIFace : Interface {
    LONG (*vRead)(DOSIFace *Self, BPTR file, APTR buffer, LONG length);
    LONG (*vChangeFilePosition)(DOSIFace *Self, BPTR file, QUAD position, LONG mode);
    LONG (*vIoErr)(DOSIFace *Self);
    LONG (*vSetIoErr)(DOSIFace *Self, LONG code);
    STRPTR (*vFilePart)(DOSIFace *Self, CONST_STRPTR path);
    QUAD (*vGetFilePosition)(DOSIFace *Self, BPTR file);
    QUAD (*vGetFileSize)(DOSIFace *Self, BPTR file);

    LONG (*vWrite)(DOSIFace *Self, BPTR file, CONST_APTR buffer, LONG length);
    LONG (*vGetVar)(DOSIFace *Self, CONST_STRPTR name, STRPTR buffer, LONG size, ULONG flags);

    LONG Read(BPTR file, APTR buffer, LONG length) { return vRead(this, file, buffer, length); }
    LONG ChangeFilePosition(BPTR file, QUAD position, LONG mode) { return vChangeFilePosition(this, file, position, mode); }
    LONG IoErr() { return vIoErr(this); }
    LONG SetIoErr(LONG code) { return vSetIoErr(this, code); }
    STRPTR FilePart(CONST_STRPTR path) { return vFilePart(this, path); }
    // Both give -1 on failure, with the reason in IoErr.
    QUAD GetFilePosition(BPTR file) { return vGetFilePosition(this, file); }
    QUAD GetFileSize(BPTR file) { return vGetFileSize(this, file); }
    // The bytes written, or -1 with the reason in IoErr.
    LONG Write(BPTR file, CONST_APTR buffer, LONG length) { return vWrite(this, file, buffer, length); }
    // The variable's value, ended by a NUL, into buffer: its length, or -1
    // when it is not set (the user's preferences, "Emblem/WhichPicture").
    LONG GetVar(CONST_STRPTR name, STRPTR buffer, LONG size, ULONG flags) { return vGetVar(this, name, buffer, size, flags); }
};

enum : LONG {
    OFFSET_BEGINNING = -1,
    OFFSET_CURRENT = 0,
    OFFSET_END = 1,
};

enum : LONG {
    MODE_OLDFILE = 1005,
    MODE_NEWFILE = 1006,
};

enum : ULONG {
    ERROR_NO_FREE_STORE = 103,
    ERROR_REQUIRED_ARG_MISSING = 116,
    ERROR_OBJECT_NOT_FOUND = 205,
    ERROR_OBJECT_WRONG_TYPE = 212,
    ERROR_OBJECT_EXISTS = 203,
    ERROR_SEEK_ERROR = 219,
    ERROR_DISK_FULL = 221,
    ERROR_WRITE_PROTECTED = 223,
    ERROR_READ_PROTECTED = 224,
    ERROR_NOT_IMPLEMENTED = 236,
};

enum : LONG { DOSTRUE = -1, DOSFALSE = 0 };
