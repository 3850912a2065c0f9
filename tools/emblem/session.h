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
#include "tools/emblem/loaded_picture.h"
#include "tools/emblem/messages.h"

namespace emblem {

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
    // The bytes of the file at path as a verb read them itself: every load
    // of path from here on comes from them, never from the file again, so
    // that what the verb checked of the file is what the class reads.
    void Remember(const std::string &path, std::vector<uint8_t> bytes);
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
