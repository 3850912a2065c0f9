/*
 * Builds the texts the command's messages are made of, and looks at files to tell what they are.
 * PartsOf cuts a name into pieces that print and pieces that do not, ShownName quotes from those
 * pieces, and QuotedWord, Failure and HabitHint pass names through ShownName. FileProblem gives a
 * text that CodeOfProblem can turn into an error code by comparing strings, so both must take
 * their words from the same sources. No call changes anything a later call reads, but the results
 * follow the process's locale.
 */
#include "tools/emblem/messages.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <cwchar>
#include <cwctype>
#include <fcntl.h>
#include <filesystem>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include "format/emblem_attributes.h"
#include "host/dos.h"
#include "format/payload_format.h"

namespace emblem {

namespace {

// The bytes of name, split where it holds what a terminal would not show as
// it is: each part (printable, and of how many bytes) in turn, as ls finds
// them in the locale's encoding (a C1 control such as U+009B, an 8-bit CSI,
// or a byte of no character is not).
struct Part {
    size_t length;
    bool printable;
};

// The lengths add up to name.size(), which lets ShownName walk the bytes with a running offset. In
// a UTF-8 locale the bytes C3 A9 are one printable part of length 2.
std::vector<Part> PartsOf(const std::string &name)
{
    std::vector<Part> parts;
    std::mbstate_t state{};
    for (size_t at = 0; at < name.size();) {
        wchar_t wide = 0;
        const size_t got = std::mbrtowc(&wide, name.data() + at, name.size() - at, &state);
        // mbrtowc gives 0 for a NUL, -1 for an invalid sequence and -2 for one cut off by the end
        // of the name. Stepping one byte keeps the loop moving, and the state is cleared because a
        // failed call may leave half a character in it.
        if (got == 0 || got == size_t(-1) || got == size_t(-2)) {
            parts.push_back({1, false});
            state = {};
            at++;
            continue;
        }
        parts.push_back({got, std::iswprint(wint_t(wide)) != 0});
        at += got;
    }
    return parts;
}

}  // namespace

std::string ShownName(const std::string &name)
{
    const std::vector<Part> parts = PartsOf(name);
    if (std::all_of(parts.begin(), parts.end(), [](const Part &p) { return p.printable; }))
        return name;
    // Runs of what prints in '...', of what does not in one $'...' each.
    std::string shown;
    size_t at = 0;
    for (size_t p = 0; p < parts.size(); p++) {
        // A quote opens at the first part or where printability changes, and closes at the last
        // part or before the next change, so neighbours of one kind share a pair. The name x, a
        // tab, it's becomes 'x'$'\t''it'\''s'.
        const bool opens = p == 0 || parts[p - 1].printable != parts[p].printable;
        const bool closes = p + 1 == parts.size() || parts[p + 1].printable != parts[p].printable;
        shown += opens ? (parts[p].printable ? "'" : "$'") : "";
        for (size_t i = 0; i < parts[p].length; i++) {
            const unsigned char c = static_cast<unsigned char>(name[at + i]);
            if (parts[p].printable) {
                shown += c == '\'' ? std::string("'\\''") : std::string(1, char(c));
                continue;
            }
            // Indexed from \a, which is 7, to \r, which is 13: a tab is 9, so Letters[2] gives t.
            // Other bytes take three octal digits, such as \033, at most five bytes with the NUL.
            static const char Letters[] = "abtnvfr";
            char escape[8];
            if (c >= '\a' && c <= '\r')
                std::snprintf(escape, sizeof escape, "\\%c", Letters[c - '\a']);
            else
                std::snprintf(escape, sizeof escape, "\\%03o", c);
            shown += escape;
        }
        shown += closes ? "'" : "";
        at += parts[p].length;
    }
    return shown;
}

std::string QuotedWord(const std::string &word)
{
    const std::string shown = ShownName(word);
    // A name that ShownName had to quote comes back longer than it was, so equal strings mean no
    // quotes were added yet.
    return shown == word ? "'" + word + "'" : shown;
}

// Picture 3 failing with code 5 reads "FILE: picture 3: MESSAGE (error 5)", then the cause if
// asked for. The optional is tested, not its number, so picture 0 is named too.
std::string Failure(const std::string &file, std::optional<ULONG> picture, const Error &error, CauseWords words)
{
    std::string line = (file == "-" ? "standard input" : ShownName(file)) + ": ";
    if (picture)
        line += "picture " + std::to_string(*picture) + ": ";
    line += error.message;
    if (error.code != 0)
        line += " (error " + std::to_string(error.code) + ")";
    if (words != CauseWords::None && error.cause != EMBLEMIC_None)
        line += ": " + (words == CauseWords::Short ? ShortCauseText(error.cause) : CauseText(error.cause));
    return line;
}

std::string CauseText(ULONG cause)
{
    // The cause is the index, so the order must match the EMBLEMIC_ values and ShortCauseText's
    // table. A value past the 14 entries is still reported: 14 gives "cause 14".
    static const char *const Texts[] = {
        "",
        "an element's length is 8 or less",
        "the payload is longer than its kind could ever need",
        "the payload holds none of the codings its kind may hold",
        "the one-bit payload is not its two planes",
        "the indexed payload is not one index for each pixel",
        "the one-bit partner holding the mask is shorter than its two planes",
        "the run-length channels are damaged",
        "the 8-bit mask holds fewer bytes than the picture has pixels",
        "the ARGB planes end before the picture does",
        "the PNG's header is not of its kind's size",
        "the PNG cannot be decoded to a picture of its kind's size",
        "the JPEG 2000 header's components, size or tiles are not its kind's",
        "the JPEG 2000 codestream cannot be decoded to four components of its kind's size",
    };
    return cause < sizeof Texts / sizeof Texts[0] ? Texts[cause] : "cause " + std::to_string(cause);
}

std::string ShortCauseText(ULONG cause)
{
    static const char *const Texts[] = {
        "",
        "element of 8 bytes",
        "payload too long",
        "unknown coding",
        "one-bit planes cut",
        "indexes cut short",
        "mask planes cut",
        "channels damaged",
        "mask too short",
        "ARGB planes cut",
        "PNG of another size",
        "PNG undecodable",
        "JP2 of another kind",
        "JPEG 2000 undecodable",
    };
    return cause < sizeof Texts / sizeof Texts[0] ? Texts[cause] : "cause " + std::to_string(cause);
}

std::string TypeName(ULONG type)
{
    std::string name;
    // The highest byte comes first: 0x69733332 gives "is32". Bytes of 0x80 and up become '?'
    // whether char is signed or not.
    for (int shift = 24; shift >= 0; shift -= 8) {
        const char c = char(type >> shift);
        name += c >= 0x20 && c < 0x7F ? c : '?';
    }
    return name;
}

const char *FamilyName(ULONG family)
{
    switch (family) {
    case EMBLEMFAM_Selected: return "selected";
    case EMBLEMFAM_Template: return "template";
    case EMBLEMFAM_Dark: return "dark";
    default: return "plain";
    }
}

bool IsStream(const std::string &path)
{
    struct stat info;
    // "-" is settled before stat, so a file of that name is not looked at. stat follows symbolic
    // links, and a path it cannot reach counts as no stream.
    return path == "-" || (::stat(path.c_str(), &info) == 0 && (S_ISFIFO(info.st_mode) || S_ISCHR(info.st_mode) || S_ISSOCK(info.st_mode)));
}

LONG CodeOfProblem(const std::string &problem, LONG code)
{
    // The problem is known only by its text, which must equal what FileProblem returns, letter for
    // letter.
    if (problem == NotIcns)
        return DTERROR_UNKNOWN_DATATYPE;
    if (problem == std::strerror(EISDIR))
        return ERROR_OBJECT_WRONG_TYPE;
    return code;
}

std::optional<std::string> FileProblem(const std::string &path)
{
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return std::string(std::strerror(errno));
    struct stat info;
    uint8_t magic[4] = {};
    std::optional<std::string> problem;
    // A directory opens for reading without error, so it has to be recognised before the read,
    // whose failure would otherwise report it as not an icns file. Files shorter than four bytes
    // end up there too.
    if (::fstat(fd, &info) == 0 && S_ISDIR(info.st_mode))
        problem = std::strerror(EISDIR);
    else if (::read(fd, magic, sizeof magic) != ssize_t(sizeof magic) || !std::equal(magic, magic + 4, IconHeaderBytes))
        problem = NotIcns;
    ::close(fd);
    return problem;
}

// A directory is judged by its name alone, any other path by its first eight bytes, whatever its
// extension. The parent is looked at because "A.iconset/" has an empty last component. O_NONBLOCK
// keeps the open from waiting on a FIFO without a writer.
std::string CreateHint(const std::string &path)
{
    const std::filesystem::path named(path);
    std::error_code error;
    bool made = false;
    if (std::filesystem::is_directory(named, error)) {
        made = named.extension() == ".iconset" || named.parent_path().extension() == ".iconset" ||
               named.extension() == ".appiconset";
    } else if (const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK); fd >= 0) {
        uint8_t magic[8] = {};
        made = ::read(fd, magic, sizeof magic) == ssize_t(sizeof magic) && std::equal(magic, magic + 8, PngSignature);
        ::close(fd);
    }
    return made ? "; emblem create makes icns files" : "";
}

std::string HabitHint(const std::string &word, const std::vector<std::string> &rest)
{
    // Case is ignored, so "A.PNG" matches, while a bare ".png" does not, since something must
    // stand before the extension.
    auto endsIn = [](const std::string &name, const std::string &extension) {
        return name.size() > extension.size() &&
               strcasecmp(name.c_str() + name.size() - extension.size(), extension.c_str()) == 0;
    };
    if (word == "-c" && rest.size() >= 2 && rest[0] == "icns")
        return "-c is iconutil's: emblem create " + ShownName(rest[1]);
    if (word == "-c" && rest.size() >= 2 && rest[0] == "iconset")
        return "-c is iconutil's: emblem convert --iconset " + ShownName(rest[1]);
    // Trailing slashes, as shell completion adds them to folders, would hide the extension. Only
    // the test uses the stripped name, and the hint repeats the word as typed.
    std::string name = word;
    while (name.size() > 1 && name.back() == '/')
        name.pop_back();
    if (endsIn(name, ".png"))
        return "a PNG file: emblem create " + ShownName(word) + " -o " +
               ShownName(std::filesystem::path(name).replace_extension(".icns").string());
    if (endsIn(name, ".iconset"))
        return "an iconset: emblem create " + ShownName(word);
    if (endsIn(name, ".appiconset"))
        return "an asset catalogue: emblem create " + ShownName(word);
    if (endsIn(name, ".icns"))
        return "an icns file: emblem convert " + ShownName(word);
    return "";
}


}  // namespace emblem
