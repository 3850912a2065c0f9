/*
 * Turns the paths given to the command into picture objects with a size, scale, family and origin.
 * ReadInput chooses the reader: a folder is read as an iconset, whose files each come back through
 * ReadInput, while a file is read whole and told apart by its first bytes. The readers add to one
 * shared Inputs and return an empty text or what went wrong. What was added before a failure stays
 * there, so a caller should stop at the first one. Source::Rgba and NewPicture convert between
 * objects and plain RGBA pixels.
 */
#include "tools/emblem/create_inputs.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

#include "format/big_endian.h"
#include "format/catalogue.h"
#include "format/payload_format.h"
#include "format/write_catalogue.h"

namespace emblem {
namespace {

// No icon holds more; a PNG that claims more is refused before it is
// decoded, so that a small file cannot ask for gigabytes.
const uint32_t LargestPng = 8192;
// Limits a PNG that must fit an element as it is. When sizes are to be made from it, only
// LargestPng applies.
const uint32_t LargestElement = 1024;
const size_t LargestFile = size_t(256) << 20;

// Returns an empty text or the problem without the path, which ReadInput puts in front. The checks
// use the open descriptor, so they concern the same file that is then read.
std::string ReadWhole(const std::string &path, std::vector<uint8_t> *bytes)
{
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return std::strerror(errno);
    struct stat info;
    std::string problem;
    if (::fstat(fd, &info) != 0 || S_ISDIR(info.st_mode))
        problem = std::strerror(EISDIR);
    else if (!S_ISREG(info.st_mode))
        problem = "not a regular file";
    else if (size_t(info.st_size) > LargestFile)
        problem = "larger than any icon file (256 MiB)";
    if (problem.empty()) {
        // The size is taken once: bytes appended to the file later are not read.
        bytes->resize(size_t(info.st_size));
        size_t done = 0;
        while (done < bytes->size()) {
            const ssize_t got = ::read(fd, bytes->data() + done, bytes->size() - done);
            if (got < 0 && errno == EINTR)
                continue;
            // A read of 0 before the expected size means the file became shorter. A short read is
            // no problem, as the loop asks for the rest.
            if (got <= 0) {
                problem = got < 0 ? std::strerror(errno) : "it shrank while being read";
                break;
            }
            done += size_t(got);
        }
    }
    ::close(fd);
    return problem;
}

bool IsPng(const std::vector<uint8_t> &bytes)
{
    // The size is tested first, so the comparison cannot run past the end of a tiny file.
    return bytes.size() >= 8 && std::equal(PngSignature, PngSignature + 8, bytes.begin());
}

bool IsIcns(const std::vector<uint8_t> &bytes)
{
    return bytes.size() >= 8 && ReadBigEndian32(bytes.data()) == MAKE_ID('i', 'c', 'n', 's');
}

// NAME@2x.png, and iconutil's names: at twice the scale.
uint32_t ScaleOfName(const std::string &path)
{
    const std::string name = std::filesystem::path(path).filename().string();
    // The name must be longer than the suffix, so a file called just "@2x.png" has scale 1. Only
    // the last path component counts, and the match is case-sensitive.
    return name.size() > 7 && name.compare(name.size() - 7, 7, "@2x.png") == 0 ? 2 : 1;
}

std::string ReadPng(Session &session, const std::string &path, std::vector<uint8_t> bytes, ULONG family, bool large,
                    Inputs *inputs)
{
    // 8 bytes of signature and 25 of the IHDR chunk: length 4, type 4, data 13 and checksum 4.
    // That puts the type at 12, the width at 16 and the height at 20, all within the size checked
    // here.
    if (bytes.size() < 8 + 25 || ReadBigEndian32(&bytes[12]) != MAKE_ID('I', 'H', 'D', 'R'))
        return path + ": not a PNG file (its header is cut short)";
    const uint32_t width = ReadBigEndian32(&bytes[16]), height = ReadBigEndian32(&bytes[20]);
    const std::string size = std::to_string(width) + "x" + std::to_string(height);
    if (width == 0 || height == 0 || width > LargestPng || height > LargestPng)
        return path + ": a PNG of " + size + " pixels, larger than any icon is made from; nothing was read of it";
    if (!large && (width > LargestElement || height > LargestElement))
        return path + ": " + size + " pixels, larger than any icns element (1024x1024); --resize or --from makes the sizes from it";
    auto source = std::make_unique<Source>(session.program());
    source->origin = path;
    source->family = family;
    source->scale = ScaleOfName(path);
    // Moved before its address is taken below: the object is given this memory as its source, so
    // the bytes must stay in the Source and unchanged as long as the object lives.
    source->png = std::move(bytes);
    // From the bytes read, so that the PNG offered to be stored is the one decoded.
    source->object = session.program().IDataTypes->NewDTObject(
        nullptr, DTA_SourceType, DTST_MEMORY, DTA_SourceAddress, source->png.data(), DTA_SourceSize, source->png.size(),
        DTA_GroupID, GID_PICTURE, PDTA_DestMode, PMODE_V43, TAG_DONE);
    if (!source->object) {
        const LONG code = session.program().IDOS->IoErr();
        return path + ": " + session.Message(code, path) + " (error " + std::to_string(code) + ")";
    }
    BitMapHeader *header = nullptr;
    session.program().IDataTypes->GetDTAttrs(source->object, PDTA_BitMapHeader, &header, TAG_DONE);
    // From here on the size is the one the decoded picture reports, not the one in the file's
    // header.
    source->width = header->bmh_Width;
    source->height = header->bmh_Height;
    // Half of an odd number is no whole size in points, so 33x33 named @2x is refused.
    if (source->scale == 2 && (source->width % 2 || source->height % 2))
        return path + ": named @2x, but " + size + " pixels are not twice a size in points";
    inputs->sources.push_back(std::move(source));
    return "";
}

// The elements of the file's own that no picture comes from: kept as they are.
void KeepOtherElements(const std::vector<uint8_t> &file, Inputs *inputs)
{
    // Walks the elements from behind the 8-byte file header. A length that is below 8 or runs past
    // the end stops the walk, and what was kept up to there remains.
    for (size_t at = 8; at + 8 <= file.size();) {
        const ULONG type = ReadBigEndian32(&file[at]), length = ReadBigEndian32(&file[at + 4]);
        if (length < 8 || length > file.size() - at)
            break;
        ElementInfo info;
        // Not carried over: types the catalogue classifies, family elements, the table of contents
        // and a nested icns.
        const bool known = ClassifyElement(type, &info) || FamilyOf(type) != EMBLEMFAM_Plain ||
                           type == TableOfContentsType || type == MAKE_ID('i', 'c', 'n', 's');
        // The first element of a type wins, also across several icns files, because they share one
        // list.
        const bool again = std::any_of(inputs->kept.begin(), inputs->kept.end(), [&](const KeptElement &k) { return k.type == type; });
        // Stores the payload without its header: an element at 8 with length 20 gives the 12 bytes
        // from 16 up to 28.
        if (!known && !again)
            inputs->kept.push_back({type, std::vector<uint8_t>(file.begin() + long(at) + 8, file.begin() + long(at + length))});
        at += length;
    }
}

std::string ReadIcns(Session &session, const std::string &path, const std::vector<uint8_t> &file, Inputs *inputs)
{
    std::optional<ULONG> count;
    Error error;
    Directory directory;
    // The first load also reports the picture count and fills the directory that the later loads
    // are given. The bytes in file serve only KeepOtherElements.
    std::unique_ptr<LoadedPicture> first = session.Load(path, 0, &count, &error, nullptr, &directory);
    if (!first)
        return Failure(path, 0, error, true);
    for (ULONG index = 0; index < count.value_or(1); index++) {
        std::unique_ptr<LoadedPicture> picture = index == 0 ? std::move(first) : session.Load(path, index, nullptr, &error, directory);
        if (!picture)
            return Failure(path, index, error, true);
        const PictureInfo info = picture->Info();
        const ULONG family = picture->Family();
        const std::string origin = path + " picture " + std::to_string(index);
        // Another family is noted and passed over instead of failing the whole file.
        if (family != EMBLEMFAM_Plain && family != EMBLEMFAM_Dark) {
            inputs->notes.push_back(origin + " (" + info.type + ", " + FamilyName(family) +
                                    "): left out; a written icns file holds the plain and dark families only");
            continue;
        }
        auto source = std::make_unique<Source>(session.program());
        // OriginFile in create.cpp cuts this text at " picture " to find the file again, so the
        // two must change together.
        source->origin = origin + " (" + info.type + ")";
        source->width = info.width;
        source->height = info.height;
        source->scale = ScaleOf(MAKE_ID(info.type[0], info.type[1], info.type[2], info.type[3]));
        source->family = family;
        source->object = picture->object();
        // The object belongs to the loaded picture, so the destructor must not dispose of it as
        // well.
        source->fromDataTypes = false;
        source->loaded = std::move(picture);
        inputs->sources.push_back(std::move(source));
    }
    KeepOtherElements(file, inputs);
    return "";
}

// icon_WxH.png or icon_WxH@2x.png: the size in points, or nothing.
std::optional<std::pair<unsigned long, unsigned long>> IconsetSize(const std::string &name)
{
    unsigned long width = 0, height = 0;
    int used = 0;
    if (std::sscanf(name.c_str(), "icon_%5lux%5lu%n", &width, &height, &used) != 2 || width == 0 || height == 0 ||
        name.compare(0, 5, "icon_") != 0 || !std::isdigit(UBYTE(name[5])))
        return std::nullopt;
    const std::string rest = name.substr(size_t(used));
    const std::string digits = name.substr(5, size_t(used) - 5);
    // sscanf also accepts signs and blanks before a number, so "icon_16x+16.png" gets this far and
    // is refused here.
    if (digits.find_first_not_of("0123456789x") != std::string::npos || (rest != ".png" && rest != "@2x.png"))
        return std::nullopt;
    return std::pair{width, height};
}

std::string ReadIconset(Session &session, const std::string &folder, ULONG family, Inputs *inputs)
{
    std::vector<std::filesystem::path> entries;
    std::error_code error;
    for (const auto &entry : std::filesystem::directory_iterator(folder, error))
        entries.push_back(entry.path());
    if (error)
        return folder + ": " + error.message();
    // A directory is listed in no fixed order; sorting makes the order of the pictures, and which
    // error comes first, the same on each run.
    std::sort(entries.begin(), entries.end());
    size_t read = 0;
    for (const std::filesystem::path &entry : entries) {
        const std::string name = entry.filename().string();
        // Hidden files are passed over, while any other name that does not fit the pattern fails
        // the whole iconset.
        if (name[0] == '.')
            continue;
        const auto points = IconsetSize(name);
        if (!points)
            return entry.string() + ": not a name of an iconset (icon_16x16.png, icon_16x16@2x.png, ... icon_512x512@2x.png)";
        const std::string wrong = ReadInput(session, entry.string(), family, false, inputs);
        if (!wrong.empty())
            return wrong;
        const Source &source = *inputs->sources.back();
        const auto [pointsWide, pointsHigh] = *points;
        if (source.width != pointsWide * source.scale || source.height != pointsHigh * source.scale)
            return entry.string() + ": " + std::to_string(source.width) + "x" + std::to_string(source.height) +
                   " pixels, but its name says " + std::to_string(pointsWide * source.scale) + "x" +
                   std::to_string(pointsHigh * source.scale);
        read++;
    }
    if (read == 0)
        return folder + ": an empty iconset: no icon_WxH.png in it";
    return "";
}

}  // namespace

Source::~Source()
{
    // The loaded picture goes first, along with an object borrowed from it. An object made here is
    // disposed of while png, its source memory, still exists, since members are destroyed after
    // this body.
    loaded.reset();
    if (object && fromDataTypes)
        program.IDataTypes->DisposeDTObject(object);
}

std::vector<uint8_t> Source::Rgba() const
{
    // Four bytes a pixel with no padding between rows. The cast makes the whole product size_t, so
    // it cannot wrap at 32 bits.
    std::vector<uint8_t> rgba(size_t(width) * height * 4);
    pdtBlitPixelArray read = {PDTM_READPIXELARRAY, rgba.data(), PBPAFMT_RGBA, width * 4, 0, 0, width, height};
    // An empty vector tells the caller that the read failed; Plan::Choose tests for it.
    if (!program.IIntuition->IDoMethod(object, &read))
        rgba.clear();
    return rgba;
}

std::string ReadInput(Session &session, const std::string &input, ULONG family, bool large, Inputs *inputs)
{
    std::error_code error;
    // A path that does not exist gives false here instead of an exception, and ReadWhole then
    // reports the system's reason.
    if (std::filesystem::is_directory(input, error))
        return ReadIconset(session, input, family, inputs);
    std::vector<uint8_t> bytes;
    const std::string problem = ReadWhole(input, &bytes);
    if (!problem.empty())
        return input + ": " + problem;
    // Recorded for the check that the output is none of the inputs. Files of an iconset arrive
    // here too, each under its own path.
    inputs->files.push_back(input);
    if (IsPng(bytes))
        return ReadPng(session, input, std::move(bytes), family, large, inputs);
    if (IsIcns(bytes)) {
        if (family == EMBLEMFAM_Dark)
            return input + ": an icns file holds its own dark family; --dark takes PNG files and iconsets";
        return ReadIcns(session, input, bytes, inputs);
    }
    return input + ": neither a PNG nor an icns file";
}

// Gives null if the object cannot be made or filled; the unique_ptr then cleans up. The caller
// sets the origin and family.
std::unique_ptr<Source> NewPicture(standin::ProgramInterfaces &program, const std::vector<uint8_t> &rgba, uint32_t width,
                                   uint32_t height)
{
    auto source = std::make_unique<Source>(program);
    source->object = program.IDataTypes->NewDTObject(nullptr, DTA_SourceType, DTST_RAM, DTA_BaseName, "emblem", TAG_DONE);
    if (!source->object)
        return nullptr;
    BitMapHeader *header = nullptr;
    program.IDataTypes->GetDTAttrs(source->object, PDTA_BitMapHeader, &header, TAG_DONE);
    // The header is completed before the pixels are written. These fields have 16 bits, so neither
    // side may exceed 65535.
    header->bmh_Width = UWORD(width);
    header->bmh_Height = UWORD(height);
    header->bmh_Depth = 32;
    header->bmh_Masking = mskHasAlpha;
    std::vector<uint8_t> argb(rgba.size());
    // Moves alpha to the front: 10, 20, 30, 255 as RGBA becomes 255, 10, 20, 30 as ARGB.
    for (size_t i = 0; i < rgba.size(); i += 4) {
        argb[i] = rgba[i + 3];
        argb[i + 1] = rgba[i];
        argb[i + 2] = rgba[i + 1];
        argb[i + 3] = rgba[i + 2];
    }
    pdtBlitPixelArray write = {PDTM_WRITEPIXELARRAY, argb.data(), PBPAFMT_ARGB, width * 4, 0, 0, width, height};
    if (!program.IIntuition->IDoMethod(source->object, &write))
        return nullptr;
    source->width = width;
    source->height = height;
    return source;
}

}  // namespace emblem
