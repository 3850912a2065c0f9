#include "tools/emblem/session.h"

#include "format/big_endian.h"
#include "format/catalogue.h"
#include "format/emblem_attributes.h"
#include "format/payload_format.h"
#include "standin/codec.h"
#include "standin/services.h"
#include "tools/emblem/parallel.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>
#include <cstdio>
#include <filesystem>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace emblem {
namespace {

const char LibraryName[] = "datatypes/emblem.datatype";
const ULONG NoCount = 0xFFFFFFFF;
// Far above any real icns file, whose largest pictures are a few MiB.
const size_t StandardInputLimit = size_t(256) << 20;

struct Place {
    std::string libs, descriptors;
};

// Where EMBLEM_HOME names, else next to the command's own file (links
// followed) as in the build tree, else under its install prefix; each in
// the build tree's layout (libs/datatypes/, DataTypes/) or the platform's
// (Classes/DataTypes/, DataTypes/). Looked: every folder tried, for the
// message when none holds the class.
Place FindPlace(std::vector<std::string> *looked)
{
    // Tried in this order, and the first folder that holds the class wins. EMBLEM_HOME only goes
    // first: if the class is not there, the other folders are still tried. An empty EMBLEM_HOME
    // counts as unset.
    std::vector<std::filesystem::path> folders;
    if (const char *home = std::getenv("EMBLEM_HOME"); home && *home)
        folders.emplace_back(home);
    std::error_code error;
    const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", error);
    if (!error) {
        folders.push_back(self.parent_path());
        // For a command at /usr/local/bin/emblem this is /usr/local/lib/emblem.
        folders.push_back(self.parent_path().parent_path() / "lib" / "emblem");
    }
    const struct {
        const char *classes, *library;
    } layouts[] = {{"libs", "libs/datatypes/emblem.datatype"}, {"Classes", "Classes/DataTypes/emblem.datatype"}};
    for (const std::filesystem::path &folder : folders) {
        for (const auto &layout : layouts) {
            looked->push_back((folder / layout.library).string());
            if (std::filesystem::exists(folder / layout.library, error))
                return {(folder / layout.classes).string(), (folder / "DataTypes").string()};
        }
    }
    // An empty libs is how the Session constructor knows that nothing was found.
    return {};
}

}  // namespace

Session::Session()
{
    standin::BootOptions options;
    options.testRig = false;
    std::vector<std::string> looked;
    const Place place = FindPlace(&looked);
    options.libsDirectory = place.libs;
    options.descriptorsDirectory = place.descriptors;
    if (options.libsDirectory.empty()) {
        startError_ = "cannot find emblem.datatype; looked for";
        for (const std::string &path : looked)
            startError_ += "\n  " + ShownName(path);
        startError_ += "\nset EMBLEM_HOME to the folder holding Classes/DataTypes/emblem.datatype";
        return;
    }
    standin::Boot(options);
    program_ = std::make_unique<standin::ProgramInterfaces>();
    library_ = program_->IExec->OpenLibrary(LibraryName, 52);
    auto main = reinterpret_cast<DTClassIFace *>(program_->IExec->GetInterface(library_, "main", 1, nullptr));
    if (main)
        cl_ = main->ObtainEngine();
    program_->IExec->DropInterface(main);
    if (!cl_)
        startError_ = "cannot open emblem.datatype";
}

Session::~Session()
{
    if (!program_)
        return;
    // The library is closed through program_, so it goes first, then the interfaces, then the
    // platform under them.
    program_->IExec->CloseLibrary(library_);
    program_.reset();
    standin::Shutdown();
}

std::string Session::LibraryVersion() const
{
    std::string id = library_->lib_IdString;
    // Identification strings customarily end in a line break, which would split the caller's
    // output.
    while (!id.empty() && (id.back() == '\n' || id.back() == '\r'))
        id.pop_back();
    return id;
}

std::unique_ptr<LoadedPicture> Session::Load(const std::string &path, ULONG index, std::optional<ULONG> *count, Error *error,
                                             const Directory &known, Directory *learned, Depth depth)
{
    ULONG stored = NoCount;
    EmblemDirectory *made = nullptr;
    ULONG cause = EMBLEMIC_None;
    UBYTE *payload = nullptr;
    TagItem selection[] = {
        {PDTA_WhichPicture, index},
        {EMBLEMA_GetInvalidCause, TagValue(&cause)},
        {count ? Tag(PDTA_GetNumPictures) : Tag(TAG_IGNORE), TagValue(&stored)},
        {known ? Tag(EMBLEMA_KnownDirectory) : Tag(TAG_IGNORE), TagValue(known.get())},
        {learned ? Tag(EMBLEMA_GetDirectory) : Tag(TAG_IGNORE), TagValue(&made)},
        {EMBLEMA_HeaderOnly, depth != Depth::Pixels},
        {depth == Depth::HeaderAndPayload ? Tag(EMBLEMA_GetPayload) : Tag(TAG_IGNORE), TagValue(&payload)},
        {TAG_DONE, 0},
    };
    const bool fromStream = ReadAsStream(path);
    Object *o = nullptr;
    if (fromStream) {
        const Stream *stream = StreamIfIcns(path, error);
        if (!stream)
            return nullptr;
        TagItem memory[] = {
            {DTA_SourceType, DTST_MEMORY},
            {DTA_SourceAddress, TagValue(stream->bytes.data())},
            {DTA_SourceSize, stream->bytes.size()},
            {DTA_GroupID, GID_PICTURE},
            {TAG_MORE, TagValue(selection)},
        };
        o = program_->IDataTypes->NewDTObjectA(nullptr, memory);
    } else {
        // Opened here, checked, and handed to the class open, so that every
        // load of the file reads the file the first one read: a name given
        // another file meanwhile fails the rest of it instead.
        const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
        if (fd >= 0 && !SameFileAsBefore(path, fd)) {
            ::close(fd);
            *error = Error{0, ChangedWhileRead};
            return nullptr;
        }
        const BPTR handle = fd >= 0 ? standin::OpenDescriptor(fd) : BNULL;
        TagItem file[] = {
            {DTA_Name, TagValue(path.c_str())},
            {DTA_SourceType, DTST_FILE},
            {handle != BNULL ? Tag(DTA_Handle) : Tag(TAG_IGNORE), IPTR(handle)},
            {TAG_MORE, TagValue(selection)},
        };
        o = program_->IIntuition->NewObjectA(cl_, nullptr, file);
    }
    if (count)
        *count = stored == NoCount ? std::nullopt : std::optional<ULONG>(stored);
    if (made) {
        ExecIFace *IExec = program_->IExec;
        *learned = Directory(made, [IExec](const EmblemDirectory *block) { IExec->FreeVec(const_cast<EmblemDirectory *>(block)); });
    }
    if (!o) {
        const LONG code = program_->IDOS->IoErr();
        // A stream was read once: opened again, a FIFO would wait for a
        // writer and standard input would be a file named "-".
        const std::string name = path == "-" ? "standard input" : path;
        const std::optional<std::string> problem = fromStream ? std::nullopt : FileProblem(path);
        *error = Error{problem ? CodeOfProblem(*problem, code) : code, problem.value_or(Message(code, name)), cause};
        return nullptr;
    }
    PayloadBlock block;
    if (payload) {
        const EmblemElement *element = nullptr;
        program_->IDataTypes->GetDTAttrs(o, EMBLEMA_Element, &element, TAG_DONE);
        block = PayloadBlock(program_.get(), payload, element && element->ee_Length >= 8 ? element->ee_Length - 8 : 0);
    }
    return std::make_unique<LoadedPicture>(*program_, o, fromStream, std::move(block), depth == Depth::Pixels);
}

void Session::Remember(const std::string &path, std::vector<uint8_t> bytes)
{
    std::lock_guard<std::mutex> guard(streamLock);
    streams[path] = Stream{std::move(bytes), ""};
    streamness[path] = true;
}

bool Session::SameFileAsBefore(const std::string &path, int fd)
{
    struct stat info;
    if (::fstat(fd, &info) != 0)
        return true;  // the load itself then says what is wrong
    const Identity now{info.st_dev, info.st_ino, info.st_size, info.st_mtim.tv_sec, info.st_mtim.tv_nsec};
    std::lock_guard<std::mutex> guard(streamLock);
    const auto [at, added] = identities.try_emplace(path, now);
    return added || at->second == now;
}

// Asks the file system once for each path and keeps the answer, so that every later step treats
// the path the same way. streamLock is not recursive: a caller must not hold it, here or in
// StreamIfIcns.
bool Session::ReadAsStream(const std::string &path)
{
    std::lock_guard<std::mutex> guard(streamLock);
    auto [at, added] = streamness.try_emplace(path, false);
    if (added)
        at->second = IsStream(path);
    return at->second;
}

// Standard input, a pipe as well as a file, and any FIFO, terminal or
// socket given as FILE, is read once and reaches the class as a file in
// memory, as any program hands the datatypes library data it already has.
// Its first bytes are checked before the rest is read, and no more than
// StandardInputLimit is read.
const Session::Stream *Session::StreamIfIcns(const std::string &path, Error *error)
{
    std::lock_guard<std::mutex> guard(streamLock);
    auto [at, added] = streams.try_emplace(path);
    Stream &stream = at->second;
    const std::string name = path == "-" ? "standard input" : ShownName(path);
    if (added) {
        const int fd = path == "-" ? 0 : ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
        if (fd < 0)
            stream.error = std::strerror(errno);
        uint8_t buffer[65536];
        // The file header first, then the rest once it is an icns file.
        size_t wanted = sizeof(IconHeaderBytes);
        while (fd >= 0 && stream.error.empty() && stream.bytes.size() < wanted) {
            const ssize_t got = ::read(fd, buffer, std::min(sizeof buffer, wanted - stream.bytes.size()));
            if (got < 0 && errno == EINTR)
                continue;
            if (got < 0) {
                stream.error = "cannot read " + name + ": " + std::strerror(errno);
                break;
            }
            if (got == 0)
                break;
            stream.bytes.insert(stream.bytes.end(), buffer, buffer + got);
            if (wanted == sizeof(IconHeaderBytes) && stream.bytes.size() == wanted) {
                if (!std::equal(IconHeaderBytes, IconHeaderBytes + 4, stream.bytes.begin()))
                    break;
                wanted = StandardInputLimit + 1;
            }
        }
        if (fd > 0)
            ::close(fd);
        if (stream.bytes.size() > StandardInputLimit)
            stream.error = name + " holds more than " + std::to_string(StandardInputLimit >> 20) +
                           " MiB, more than an icns file can";
    }
    if (!stream.error.empty()) {
        *error = Error{0, stream.error};
        return nullptr;
    }
    // The command reads icns files only; other data would find its own
    // datatype.
    if (stream.bytes.size() < 4 || !std::equal(IconHeaderBytes, IconHeaderBytes + 4, stream.bytes.begin())) {
        *error = Error{CodeOfProblem(NotIcns, 0), NotIcns};
        return nullptr;
    }
    return &stream;
}

// Loads each picture of a damaged file by itself, so that one failure does not hide the rest.
// Entry k is picture k, with either its error or its information. Each object is released before
// the next is made, and a directory that is absent or undamaged gives an empty list.
std::vector<Salvaged> Session::Salvage(const std::string &path, const Directory &damaged, Depth depth)
{
    std::vector<Salvaged> pictures;
    if (!Damaged(damaged))
        return pictures;
    const ULONG count = damaged->ed_Pictures;
    for (ULONG k = 0; k < count; k++) {
        Error error;
        std::unique_ptr<LoadedPicture> picture = Load(path, k, nullptr, &error, damaged, nullptr, depth);
        if (picture)
            pictures.push_back({k, std::nullopt, picture->Info()});
        else
            pictures.push_back({k, error, PictureInfo{}});
    }
    return pictures;
}

bool Damaged(const Directory &directory)
{
    return directory && (directory->ed_Flags & EMBLEMDF_Damaged);
}

// The length that the file's header states, from its bytes 4 to 7, beside the number of bytes
// there really are, for the caller to compare. Nothing is returned when either cannot be had; the
// reason is dropped here.
std::optional<Session::Lengths> Session::LengthsOf(const std::string &path)
{
    if (ReadAsStream(path)) {
        Error ignored;
        const Stream *stream = StreamIfIcns(path, &ignored);
        // StreamIfIcns accepts a stream from 4 bytes on, so one of 4 to 7 bytes gets here without
        // a whole length field.
        if (!stream || stream->bytes.size() < 8)
            return std::nullopt;
        return Lengths{ReadBigEndian32(stream->bytes.data() + 4), stream->bytes.size()};
    }
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return std::nullopt;
    uint8_t header[8];
    struct stat info;
    std::optional<Lengths> lengths;
    if (::pread(fd, header, 8, 0) == 8 && ::fstat(fd, &info) == 0)
        lengths = Lengths{ReadBigEndian32(header + 4), uint64_t(info.st_size)};
    ::close(fd);
    return lengths;
}

// Lists the element headers in file order, reading 8 bytes of each and no payload. It stops at the
// first damaged one and puts its offset in damagedAt, which must be empty on entry or nothing is
// walked.
std::vector<Session::ElementHeader> Session::ElementsOf(const std::string &path, std::optional<uint64_t> *damagedAt)
{
    std::vector<ElementHeader> elements;
    const Stream *stream = nullptr;
    int fd = -1;
    uint64_t size = 0;
    if (ReadAsStream(path)) {
        Error ignored;
        if (!(stream = StreamIfIcns(path, &ignored)))
            return elements;
        size = stream->bytes.size();
    } else {
        struct stat info;
        fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
        if (fd < 0 || ::fstat(fd, &info) != 0) {
            if (fd >= 0)
                ::close(fd);
            return elements;
        }
        size = uint64_t(info.st_size);
    }
    // Both callers' bounds come from size, so the 8 bytes copied from a stream lie inside it.
    auto header = [&](uint64_t at, uint8_t *bytes) {
        if (stream) {
            std::memcpy(bytes, stream->bytes.data() + at, 8);
            return true;
        }
        return ::pread(fd, bytes, 8, off_t(at)) == 8;
    };
    // The file's own elements, and inside a family's element its own.
    struct Run {
        uint64_t at, end;
        bool nested;
    };
    // A stack of ranges still to walk, the last one next. The first starts after the 8-byte file
    // header and ends at the real size, not at the length the header states.
    std::vector<Run> runs = {{8, size, false}};
    while (!runs.empty() && !damagedAt->has_value()) {
        Run run = runs.back();
        runs.pop_back();
        while (run.at + 8 <= run.end) {
            uint8_t bytes[8];
            // A failed read counts as length 0 and so ends as damage at this offset.
            const ULONG length = header(run.at, bytes) ? ReadBigEndian32(bytes + 4) : 0;
            // Compared with what is left rather than added to the offset: at 150 in a run ending
            // at 200, a length of 60 exceeds 50 and is damage. A length of 8, a header alone, is
            // accepted here.
            if (length < 8 || length > run.end - run.at) {
                *damagedAt = run.at;
                break;
            }
            elements.push_back({run.at, ReadBigEndian32(bytes), length, run.nested});
            run.at += length;
            // Only elements of the file's own run are opened. A family inside a family is listed
            // but not entered, so runs go no deeper than two levels.
            if (!run.nested && FamilyOf(elements.back().type) != EMBLEMFAM_Plain) {
                // The family's own next, then the rest of the file: the file's order.
                runs.push_back(run);
                // run.at is already past the element: one at 100 of length 60 leaves it at 160,
                // and its contents are 108 to 160. Pushed last, they are walked before the rest
                // from 160 on.
                runs.push_back({run.at - length + 8, run.at, true});
                break;
            }
        }
    }
    if (fd >= 0)
        ::close(fd);
    return elements;
}

void Session::ShareCodecWith(size_t commandThreads)
{
    // The cores divided among the command's threads, kept from 1 to 4: 16 cores and 8 threads give
    // 2, 8 cores and 1 thread give 4, and 4 cores and 16 threads give 0, raised to 1. No threads
    // counts as one.
    standin::SetDecoderThreads(int(std::clamp<size_t>(Cores() / std::max<size_t>(commandThreads, 1), 1, 4)));
}

std::string Session::Message(LONG code, const std::string &path) const
{
    // The library's text is itself the format, with the path as its argument; a result over 511
    // characters is cut.
    if (CONST_STRPTR text = program_->IDataTypes->GetDTString(ULONG(code))) {
        char formatted[512];
        std::snprintf(formatted, sizeof formatted, text, path.c_str());
        return formatted;
    }
    // Codes with no datatypes text get the DOS wording, which does not name the path.
    char fault[256];
    program_->IDOS->Fault(code, nullptr, fault, sizeof fault);
    return fault;
}

}  // namespace emblem
