// The platform as the emblem command uses it: booted once, the class
// library opened, and pictures made with the class as any program that
// names its class makes them.
#pragma once

#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <sys/types.h>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "format/emblem_attributes.h"
#include "standin/program.h"
#include "tools/emblem/png_encoder.h"

namespace emblem {

struct Error {
    LONG code;  // 0 when the message says all
    std::string message;
    ULONG cause = 0;  // with invalid data: why, an EMBLEMIC_ value
};

// A file's name as messages show it: as it is, or where it holds control
// characters quoted as GNU ls quotes them ('a'$'\n''b.icns'), so that a
// name cannot split or forge a line.
std::string ShownName(const std::string &name);
// "FILE: MESSAGE (error CODE)", with "picture N: " when one picture failed;
// withCause adds why invalid data is invalid.
std::string Failure(const std::string &file, std::optional<ULONG> picture, const Error &error, bool withCause = false);
// An element type's four characters, '?' for those that do not print.
std::string TypeName(ULONG type);
// An EMBLEMFAM_ value's name: "plain", "selected", "template", "dark".
const char *FamilyName(ULONG family);

// What an EMBLEMIC_ value means, in words; empty for none.
std::string CauseText(ULONG cause);

// "-", or a FIFO, terminal or socket: read as a stream, not as a file.
bool IsStream(const std::string &path);
// What is wrong with a file in the words Unix tools use ("No such file or
// directory", "Permission denied", "Is a directory", "not an icns file");
// none when it opens and begins as an icns file.
std::optional<std::string> FileProblem(const std::string &path);
inline const char NotIcns[] = "not an icns file";
// Said once for a file whose name came to stand for another file, or whose
// file was rewritten, after its first picture was read.
inline const char ChangedWhileRead[] = "it changed while it was read; the rest of it was not";
// For a PNG file or an iconset given where an icns file is wanted, what
// makes one of it ("; emblem create makes icns files"); else empty.
std::string CreateHint(const std::string &path);
// The code a problem is reported with, one of its own meaning for each:
// "not an icns file" (an empty file too) DTERROR_UNKNOWN_DATATYPE, the code
// the datatypes system gives data of no type it knows; "Is a directory"
// ERROR_OBJECT_WRONG_TYPE, what the platform's Open says of one; any other
// the code the class gave.
LONG CodeOfProblem(const std::string &problem, LONG code);

struct PictureInfo {
    ULONG width, height, depth, masking, colors;
    std::string name;
    std::string type;    // the element's four characters
    std::string format;  // how its payload is coded: "one-bit", "indexed", "run-length", "ARGB", "PNG", "JPEG 2000"
    std::string family;  // its element's family: "plain", "selected", "template", "dark"
};

// A file's element directory, the class's own block: handed back to the
// class, it spares every later load of the file a walk through it.
using Directory = std::shared_ptr<const EmblemDirectory>;

// A payload as the class decoded it, in the class's block.
class PayloadBlock {
public:
    PayloadBlock() = default;
    PayloadBlock(standin::ProgramInterfaces *program, UBYTE *bytes, size_t size) : program_(program), bytes_(bytes), size_(size) {}
    ~PayloadBlock();
    PayloadBlock(PayloadBlock &&other) noexcept { *this = std::move(other); }
    PayloadBlock &operator=(PayloadBlock &&other) noexcept;

    std::span<const uint8_t> bytes() const { return {bytes_, bytes_ ? size_ : 0}; }

private:
    standin::ProgramInterfaces *program_ = nullptr;
    UBYTE *bytes_ = nullptr;
    size_t size_ = 0;
};

// One picture of a file, loaded; the object is disposed of with the loader.
class LoadedPicture {
public:
    // fromDataTypes: made by NewDTObjectA, so disposed of by DisposeDTObject.
    LoadedPicture(standin::ProgramInterfaces &program, Object *object, bool fromDataTypes, PayloadBlock payload,
                  bool holdsPixels);
    ~LoadedPicture();
    LoadedPicture(const LoadedPicture &) = delete;
    LoadedPicture &operator=(const LoadedPicture &) = delete;

    PictureInfo Info() const;
    // The picture as 8-bit RGBA into the rows' places; false when it holds
    // no pixels to read (a header-only load) or is not of their size.
    bool ReadInto(PngRows &rows) const;
    // The payload as the class read it, when the load asked for it.
    PayloadBlock TakePayload() { return std::move(payload_); }
    // Whether it was loaded whole, not its header alone.
    bool HoldsPixels() const { return holdsPixels_; }
    // The class's object, for a write to take it as it is.
    Object *object() const { return object_; }
    // Its family, an EMBLEMFAM_ value.
    ULONG Family() const;

private:
    standin::ProgramInterfaces &program_;
    Object *object_;
    bool fromDataTypes_;
    PayloadBlock payload_;
    bool holdsPixels_;
};

// A picture of a damaged file, loaded without the count: its header, or
// why it did not load.
struct Salvaged {
    ULONG picture;
    std::optional<Error> error;
    PictureInfo info;
};

// Whether a directory the class gave is of what lies before a damaged
// element rather than of the whole file.
bool Damaged(const Directory &directory);

class Session {
public:
    Session();
    ~Session();
    Session(const Session &) = delete;
    Session &operator=(const Session &) = delete;

    // Empty when the platform or the library could not be started; then
    // StartError says why.
    bool ok() const { return cl_ != nullptr; }
    const std::string &StartError() const { return startError_; }
    std::string LibraryVersion() const;

    // Loads picture index of the file ("-": standard input, read once);
    // with count, also asks for the number of pictures, which is set when
    // the class stored one. known: the file's directory from an earlier
    // load; learned: set to the directory when this load read it, also when
    // the picture itself failed. Header: the picture's header and not its
    // pixels; HeaderAndPayload: the header and the whole payload as the
    // class read it, undecoded.
    enum class Depth { Pixels, Header, HeaderAndPayload };
    std::unique_ptr<LoadedPicture> Load(const std::string &path, ULONG index, std::optional<ULONG> *count, Error *error,
                                        const Directory &known = nullptr, Directory *learned = nullptr,
                                        Depth depth = Depth::Pixels);
    std::string Message(LONG code, const std::string &path) const;
    // When the count could not be had for damage, the pictures before it,
    // each loaded with the damaged directory the count's load learned.
    std::vector<Salvaged> Salvage(const std::string &path, const Directory &damaged, Depth depth);
    // The length the file's header gives, and the file's own; none when
    // they cannot be read.
    struct Lengths {
        uint64_t declared, actual;
    };
    std::optional<Lengths> LengthsOf(const std::string &path);
    // Every element header of the file in order, a nested family's own after
    // it, as the file holds them (read here, not by the class): where the
    // walk met damage, damagedAt is its offset.
    struct ElementHeader {
        uint64_t offset;
        ULONG type, length;
        bool nested;
    };
    std::vector<ElementHeader> ElementsOf(const std::string &path, std::optional<uint64_t> *damagedAt);
    // The codec's own threads share the cores with the command's threads.
    void ShareCodecWith(size_t commandThreads);
    // The platform as a program sees it, for the verbs that make objects of
    // their own (create).
    standin::ProgramInterfaces &program() { return *program_; }

private:
    // A stream (standard input, a FIFO, /dev/stdin, <(...)), read whole
    // the first time; NULL, with the error, when it cannot be read or holds
    // no icns file.
    struct Stream {
        std::vector<uint8_t> bytes;
        std::string error;
    };
    const Stream *StreamIfIcns(const std::string &path, Error *error);
    // IsStream, asked once a path: every picture of a file is loaded apart.
    bool ReadAsStream(const std::string &path);
    // Whether the file open at fd is the one the path named at its first
    // load: the same device and inode, size and modification time.
    bool SameFileAsBefore(const std::string &path, int fd);
    struct Identity {
        dev_t device;
        ino_t inode;
        off_t size;
        time_t seconds;
        long nanoseconds;
        bool operator==(const Identity &) const = default;
    };
    std::map<std::string, Identity> identities;

    std::mutex streamLock;
    std::map<std::string, Stream> streams;
    std::map<std::string, bool> streamness;
    std::unique_ptr<standin::ProgramInterfaces> program_;
    Library *library_ = nullptr;
    Class *cl_ = nullptr;
    std::string startError_;
};

}  // namespace emblem
