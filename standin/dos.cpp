// dos: file handles over POSIX descriptors, unbuffered as on the platform.
#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <strings.h>
#include <unistd.h>
#include <string>
#include <vector>

#include "standin/platform.h"
#include "standin/libraries.h"
#include "standin/internal.h"
#include "standin/services.h"

namespace standin {
namespace {

// Over a descriptor, or (fd -1) over bytes in memory that the handle does
// not own. The position is kept here for both: asking the kernel for it
// before every Read would double the system calls of a walk.
struct alignas(16) FileHandle {
    int fd;
    const UBYTE *data;
    int64_t size;
    int64_t position;
    std::vector<UBYTE> *written;  // a handle over memory that is written, not read
};


thread_local LONG secondaryError = 0;

FileHandle *HandleOf(BPTR file)
{
    if (file == BNULL)
        Fatal("dos call on a NULL file handle");
    return BADDR<FileHandle>(file);
}

LONG CodeOfErrno(int error, bool writing = false)
{
    switch (error) {
    case ENOENT:
    case ENOTDIR:
        return ERROR_OBJECT_NOT_FOUND;
    case EACCES:
    case EPERM:
    case EROFS:
        return writing ? ERROR_WRITE_PROTECTED : ERROR_READ_PROTECTED;
    case ENOSPC:
    case EDQUOT:
    case EFBIG:
        return ERROR_DISK_FULL;
    case EISDIR:
        return ERROR_OBJECT_WRONG_TYPE;
    case ENOMEM:
        return ERROR_NO_FREE_STORE;
    default:
        return ERROR_SEEK_ERROR;
    }
}

struct FaultText {
    LONG code;
    const char *text;
};

const FaultText FaultTexts[] = {
    {ERROR_NO_FREE_STORE, "not enough memory available"},
    {ERROR_REQUIRED_ARG_MISSING, "required argument missing"},
    {ERROR_OBJECT_EXISTS, "object already exists"},
    {ERROR_OBJECT_NOT_FOUND, "object not found"},
    {ERROR_OBJECT_WRONG_TYPE, "object is not of required type"},
    {ERROR_SEEK_ERROR, "seek failure"},
    {ERROR_DISK_FULL, "disk is full"},
    {ERROR_WRITE_PROTECTED, "file is write protected"},
    {ERROR_READ_PROTECTED, "file is read protected"},
    {ERROR_NOT_IMPLEMENTED, "function not implemented"},
};

}  // namespace

void SetIoErrOfTask(LONG code)
{
    secondaryError = code;
}

LONG IoErrOfTask()
{
    return secondaryError;
}

BPTR Open(CONST_STRPTR name, LONG mode)
{
    if (mode != MODE_OLDFILE && mode != MODE_NEWFILE)
        Fatal("Open: only MODE_OLDFILE and MODE_NEWFILE are offered");
    const bool writing = mode == MODE_NEWFILE;
    int fd = writing ? ::open(name, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666) : ::open(name, O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        SetIoErrOfTask(CodeOfErrno(errno, writing));
        return BNULL;
    }
    return OpenDescriptor(fd);
}

BPTR OpenDescriptor(int fd)
{
    struct stat info;
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        ::close(fd);
        SetIoErrOfTask(ERROR_OBJECT_WRONG_TYPE);
        return BNULL;
    }
    auto handle = new FileHandle{fd, nullptr, 0, 0, nullptr};
    CountUp(Resource::File);
    return MKBADDR(handle);
}

BPTR OpenMemory(const void *data, int64_t size)
{
    auto handle = new FileHandle{-1, static_cast<const UBYTE *>(data), size, 0, nullptr};
    CountUp(Resource::File);
    return MKBADDR(handle);
}

BPTR OpenMemoryOutput()
{
    auto handle = new FileHandle{-1, nullptr, 0, 0, new std::vector<UBYTE>()};
    CountUp(Resource::File);
    return MKBADDR(handle);
}

std::vector<UBYTE> TakeMemoryOutput(BPTR file)
{
    FileHandle *handle = HandleOf(file);
    if (!handle->written)
        Fatal("TakeMemoryOutput of a handle that is not written to memory");
    return std::move(*handle->written);
}

LONG Close(BPTR file)
{
    if (file == BNULL)
        return DOSTRUE;
    FileHandle *handle = HandleOf(file);
    if (handle->fd >= 0)
        ::close(handle->fd);
    delete handle->written;
    delete handle;
    CountDown(Resource::File);
    return DOSTRUE;
}

LONG Read(BPTR file, APTR buffer, LONG length)
{
    FileHandle *handle = HandleOf(file);
    LONG code;
    if (ShouldFailRead(handle->position, length, &code)) {
        SetIoErrOfTask(code);
        return -1;
    }
    if (length < 0) {
        SetIoErrOfTask(ERROR_SEEK_ERROR);
        return -1;
    }
    if (handle->fd < 0) {
        const int64_t left = handle->position < handle->size ? handle->size - handle->position : 0;
        const LONG n = left < length ? LONG(left) : length;
        if (n > 0)
            std::memcpy(buffer, handle->data + handle->position, size_t(n));
        handle->position += n;
        return n;
    }
    ssize_t got;
    do
        got = ::read(handle->fd, buffer, size_t(length));
    while (got < 0 && errno == EINTR);
    if (got < 0) {
        SetIoErrOfTask(CodeOfErrno(errno));
        return -1;
    }
    handle->position += got;
    // Success leaves the secondary error alone, as the platform may.
    return LONG(got);
}

LONG Write(BPTR file, CONST_APTR buffer, LONG length)
{
    FileHandle *handle = HandleOf(file);
    if (length < 0 || (handle->fd < 0 && !handle->written)) {
        SetIoErrOfTask(length < 0 ? ERROR_SEEK_ERROR : ERROR_WRITE_PROTECTED);
        return -1;
    }
    int64_t stop;
    LONG code = 0;
    // A disk that fills at the offset: what lies before it is written.
    const bool failing = ShouldFailWrite(handle->position, length, &stop, &code);
    const size_t wanted = failing ? size_t(stop - handle->position) : size_t(length);
    const auto *bytes = static_cast<const UBYTE *>(buffer);
    if (handle->written) {
        std::vector<UBYTE> &out = *handle->written;
        if (out.size() < size_t(handle->position) + wanted)
            out.resize(size_t(handle->position) + wanted);
        if (wanted)
            std::memcpy(out.data() + handle->position, bytes, wanted);
        handle->position += int64_t(wanted);
        if (failing) {
            SetIoErrOfTask(code);
            return -1;
        }
        return length;
    }
    size_t done = 0;
    while (done < wanted) {
        const ssize_t put = ::write(handle->fd, bytes + done, wanted - done);
        if (put < 0 && errno == EINTR)
            continue;
        if (put < 0) {
            SetIoErrOfTask(CodeOfErrno(errno, true));
            handle->position += int64_t(done);
            return -1;
        }
        done += size_t(put);
    }
    handle->position += int64_t(done);
    if (failing) {
        SetIoErrOfTask(code);
        return -1;
    }
    return length;
}

LONG DeleteFile(CONST_STRPTR name)
{
    if (::unlink(name) != 0) {
        SetIoErrOfTask(CodeOfErrno(errno, true));
        return DOSFALSE;
    }
    return DOSTRUE;
}

LONG ChangeFilePosition(BPTR file, QUAD position, LONG mode)
{
    FileHandle *handle = HandleOf(file);
    int whence = mode == OFFSET_BEGINNING ? SEEK_SET : mode == OFFSET_CURRENT ? SEEK_CUR : SEEK_END;
    const int64_t from = whence == SEEK_SET ? 0 : whence == SEEK_CUR ? handle->position : GetFileSize(file);
    LONG code;
    if (ShouldFailSeek(from + position, &code)) {
        SetIoErrOfTask(code);
        return 0;
    }
    if (handle->fd < 0) {
        if (from + position < 0) {
            SetIoErrOfTask(ERROR_SEEK_ERROR);
            return 0;
        }
        handle->position = from + position;
        return DOSTRUE;
    }
    // Past the end succeeds, as lseek does; the next Read then gives 0.
    const off_t reached = ::lseek(handle->fd, off_t(from + position), SEEK_SET);
    if (reached < 0) {
        SetIoErrOfTask(ERROR_SEEK_ERROR);
        return 0;
    }
    handle->position = reached;
    return DOSTRUE;
}

QUAD GetFilePosition(BPTR file)
{
    return HandleOf(file)->position;
}

QUAD GetFileSize(BPTR file)
{
    FileHandle *handle = HandleOf(file);
    if (handle->fd < 0)
        return handle->size;
    struct stat info;
    if (::fstat(handle->fd, &info) != 0) {
        SetIoErrOfTask(CodeOfErrno(errno));
        return -1;
    }
    return QUAD(info.st_size);
}

LONG IoErr()
{
    return IoErrOfTask();
}

LONG SetIoErr(LONG code)
{
    LONG previous = IoErrOfTask();
    SetIoErrOfTask(code);
    return previous;
}

STRPTR FilePart(CONST_STRPTR path)
{
    CONST_STRPTR part = path;
    for (CONST_STRPTR p = path; *p; p++)
        if (*p == '/' || *p == ':')
            part = p + 1;
    return const_cast<STRPTR>(part);
}

LONG Fault(LONG code, CONST_STRPTR header, STRPTR buffer, LONG length)
{
    if (length <= 0)
        return 0;
    const char *text = nullptr;
    for (const FaultText &entry : FaultTexts)
        if (entry.code == code)
            text = entry.text;
    char unknown[32];
    if (!text) {
        std::snprintf(unknown, sizeof unknown, "Error %ld", long(code));
        text = unknown;
    }
    int written = header ? std::snprintf(buffer, size_t(length), "%s: %s", header, text)
                         : std::snprintf(buffer, size_t(length), "%s", text);
    return written < length ? written : length - 1;
}

// ENV: as the process's environment: "Emblem/WhichPicture" is the variable
// Emblem_WhichPicture, since a shell exports no name holding a slash.
// The process's variable of the name, a slash written as _, its letters of
// either case alike as the platform's names are.
static const char *FindVariable(CONST_STRPTR name)
{
    std::string variable = name ? name : "";
    for (char &c : variable)
        if (c == '/')
            c = '_';
    for (char **entry = environ; !variable.empty() && *entry; entry++)
        if (strncasecmp(*entry, variable.c_str(), variable.size()) == 0 && (*entry)[variable.size()] == '=')
            return *entry + variable.size() + 1;
    return nullptr;
}

// Up to the first newline, as a variable's file is read.
LONG GetVar(CONST_STRPTR name, STRPTR buffer, LONG size, ULONG)
{
    const char *value = FindVariable(name);
    if (!value || size <= 0) {
        SetIoErrOfTask(ERROR_OBJECT_NOT_FOUND);
        return -1;
    }
    const size_t length = std::min(std::strcspn(value, "\n"), size_t(size) - 1);
    std::memcpy(buffer, value, length);
    buffer[length] = 0;
    return LONG(length);
}

// The library's "main" interface: its vectors call the services above.
Interface *MakeDOSInterface(Library *base)
{
    auto i = NewInterface<DOSProgramIFace>(base, 1);
    i->vRead = [](DOSIFace *, BPTR f, APTR b, LONG n) { return Read(f, b, n); };
    i->vChangeFilePosition = [](DOSIFace *, BPTR f, QUAD p, LONG m) { return ChangeFilePosition(f, p, m); };
    i->vIoErr = [](DOSIFace *) { return IoErr(); };
    i->vSetIoErr = [](DOSIFace *, LONG code) { return SetIoErr(code); };
    i->vFilePart = [](DOSIFace *, CONST_STRPTR path) { return FilePart(path); };
    i->vGetFilePosition = [](DOSIFace *, BPTR f) { return GetFilePosition(f); };
    i->vGetFileSize = [](DOSIFace *, BPTR f) { return GetFileSize(f); };
    i->vWrite = [](DOSIFace *, BPTR f, CONST_APTR b, LONG n) { return Write(f, b, n); };
    i->vGetVar = [](DOSIFace *, CONST_STRPTR name, STRPTR b, LONG n, ULONG flags) { return GetVar(name, b, n, flags); };
    i->vOpen = [](DOSProgramIFace *, CONST_STRPTR name, LONG mode) { return Open(name, mode); };
    i->vClose = [](DOSProgramIFace *, BPTR f) { return Close(f); };
    i->vDeleteFile = [](DOSProgramIFace *, CONST_STRPTR name) { return DeleteFile(name); };
    i->vFault = [](DOSProgramIFace *, LONG code, CONST_STRPTR header, STRPTR buffer, LONG length) {
        return Fault(code, header, buffer, length);
    };
    return i;
}

}  // namespace standin
