#include "tools/emblem/create_inputs.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <sys/stat.h>

#include "format/big_endian.h"
#include "format/catalogue.h"
#include "format/payload_format.h"
#include "format/png_layout.h"
#include "format/write_catalogue.h"
#include "tools/emblem/picture_folder.h"
#include "tools/emblem/whole_file.h"

namespace emblem {
namespace {

// No icon holds more; a PNG that claims more is refused before it is
// decoded, so that a small file cannot ask for gigabytes.
const uint32_t LargestPng = 8192;
const size_t LargestFile = size_t(256) << 20;

bool IsPng(const std::vector<uint8_t> &bytes)
{
    // The size is tested first, so the comparison cannot run past the end of a tiny file.
    return bytes.size() >= 8 && std::equal(PngSignature, PngSignature + 8, bytes.begin());
}

// The picture formats people give for a logo that create does not read,
// by their first bytes: their name, or NULL.
const char *OtherPictureFormat(const std::vector<uint8_t> &bytes)
{
    auto begins = [&](const char *magic, size_t at = 0) {
        const size_t length = std::strlen(magic);
        return bytes.size() >= at + length &&
               std::equal(magic, magic + length, bytes.begin() + long(at), [](char a, uint8_t b) { return uint8_t(a) == b; });
    };
    if (begins("\xFF\xD8\xFF"))
        return "JPEG";
    if (begins("GIF8"))
        return "GIF";
    if (begins("RIFF") && begins("WEBP", 8))
        return "WebP";
    // SVG is text: its root element near the start, after any prolog.
    const std::string start(bytes.begin(), bytes.begin() + long(std::min<size_t>(bytes.size(), 1024)));
    if (start.find("<svg") != std::string::npos && (begins("<") || begins("\xEF\xBB\xBF<") || begins("\n") || begins(" ")))
        return "SVG";
    return nullptr;
}

bool IsIcns(const std::vector<uint8_t> &bytes)
{
    return bytes.size() >= 8 && ReadBigEndian32(bytes.data()) == MAKE_ID('i', 'c', 'n', 's');
}

std::string ReadPng(const std::string &path, std::vector<uint8_t> bytes, ULONG family, SourceKind kind,
                    Inputs *inputs)
{
    ULONG width = 0, height = 0;
    // The signature and the whole header chunk.
    if (bytes.size() < 8 + 25 || !ReadClaimedPngSize(bytes.data(), ULONG(bytes.size()), &width, &height))
        return ShownName(path) + ": not a PNG file (its header is cut short)";
    const std::string size = std::to_string(width) + "x" + std::to_string(height);
    if (width == 0 || height == 0 || width > LargestPng || height > LargestPng)
        return ShownName(path) + ": a PNG of " + size + ", above 8192x8192; not decoded";
    auto source = std::make_unique<Source>();
    source->origin = ShownName(path);
    source->path = path;
    source->kind = kind;
    source->input = inputs->given;
    source->family = family;
    source->scale = ScaleOfName(path);
    source->width = width;
    source->height = height;
    // A still reader shows an animated PNG's default image, and so does
    // the icon: its frames are said to be left out, once.
    if (IsAnimatedPng(bytes.data(), ULONG(bytes.size())))
        inputs->notes.push_back(ShownName(path) + ": an animated PNG: its default image taken, its frames left out");
    // Decoded by the writer where an element needs its pixels, and only there.
    source->png = std::move(bytes);
    if (source->scale == 2 && (source->width % 2 || source->height % 2))
        return ShownName(path) + ": @2x, but " + size + " has an odd side";
    inputs->sources.push_back(std::move(source));
    return "";
}

// The elements of the file's own that no picture comes from: kept as they
// are, each of them, in order. Type 0 ends the writer's list, so it cannot
// be kept; that is said rather than losing what follows it.
void KeepOtherElements(const std::string &path, const std::vector<uint8_t> &file, Inputs *inputs)
{
    for (size_t at = 8; at + 8 <= file.size();) {
        const ULONG type = ReadBigEndian32(&file[at]), length = ReadBigEndian32(&file[at + 4]);
        if (length < 8 || length > file.size() - at)
            break;
        if (type == 0)
            inputs->notes.push_back(ShownName(path) + ": an element of type 0 left out: no icns file can keep one");
        else if (IsOtherElement(type))
            inputs->kept.push_back({type, std::vector<uint8_t>(file.begin() + long(at) + 8, file.begin() + long(at + length))});
        at += length;
    }
}

// An element type's code from its name as a source keeps it.
ULONG TypeCode(std::string type)
{
    type.resize(4, ' ');
    return MAKE_ID(type[0], type[1], type[2], type[3]);
}

// How much of the picture's colour its element holds: of two pictures of
// one size in a file, the deepest is the icon.
// By the element's own bits: an icl4 is an 8-bit object, but 4 bits of colour.
unsigned DepthOf(const PictureInfo &info)
{
    ElementInfo element;
    const bool known = ClassifyElement(MAKE_ID(info.type[0], info.type[1], info.type[2], info.type[3]), &element);
    if (info.format == "one-bit")
        return 0;
    if (info.format == "indexed")
        return known && element.ei_Depth <= 4 ? 1 : 2;
    return 3;
}

std::string ReadIcns(Session &session, const std::string &path, const std::vector<uint8_t> &file, Inputs *inputs)
{
    // Its pictures from the bytes read, whose identity was checked and
    // whose kept elements are taken: a file renamed over the name between
    // reads cannot mix two files into one icon.
    session.Remember(path, file);
    std::optional<ULONG> count;
    Error error;
    Directory directory;
    std::unique_ptr<LoadedPicture> first = session.Load(path, 0, &count, &error, nullptr, &directory);
    if (!first)
        return Failure(path, 0, error, CauseWords::Short);
    const size_t before = inputs->sources.size();
    std::vector<std::string> otherFamilies;
    for (ULONG index = 0; index < count.value_or(1); index++) {
        std::unique_ptr<LoadedPicture> picture = index == 0 ? std::move(first) : session.Load(path, index, nullptr, &error, directory);
        if (!picture)
            return Failure(path, index, error, CauseWords::Short);
        const PictureInfo info = picture->Info();
        const ULONG family = picture->Family();
        if (family != EMBLEMFAM_Plain && family != EMBLEMFAM_Dark) {
            const std::string name = FamilyName(family);
            if (std::find(otherFamilies.begin(), otherFamilies.end(), name) == otherFamilies.end())
                otherFamilies.push_back(name);
            continue;
        }
        auto source = std::make_unique<Source>();
        source->origin = ShownName(path) + " picture " + std::to_string(index) + " (" + info.type + ")";
        source->kind = SourceKind::IcnsPicture;
        source->path = path;
        source->type = info.type.substr(0, info.type.find_last_not_of(' ') + 1);
        source->input = inputs->given;
        source->picture = index;
        source->depth = DepthOf(info);
        source->width = info.width;
        source->height = info.height;
        source->scale = ScaleOf(MAKE_ID(info.type[0], info.type[1], info.type[2], info.type[3]));
        source->family = family;
        source->object = picture->object();
        source->loaded = std::move(picture);
        // The file's deepest picture of each size is its icon there; of
        // those of one depth one that may be a PNG, else the first.
        const auto same = std::find_if(inputs->sources.begin() + long(before), inputs->sources.end(), [&](const auto &s) {
            return s->family == source->family && s->width == source->width && s->height == source->height &&
                   s->scale == source->scale;
        });
        if (same == inputs->sources.end())
            inputs->sources.push_back(std::move(source));
        else if ((*same)->depth < source->depth ||
                 ((*same)->depth == source->depth && !MayHoldPng(TypeCode((*same)->type)) && MayHoldPng(TypeCode(source->type))))
            *same = std::move(source);
    }
    for (const std::string &name : otherFamilies)
        inputs->notes.push_back(ShownName(path) + ": its " + name + " family left out: create writes plain and dark");
    KeepOtherElements(path, file, inputs);
    return "";
}

std::string ReadFile(Session &session, const std::string &path, ULONG family, SourceKind kind, Inputs *inputs);

// The pictures of a folder, each checked against the size its name or its
// catalogue's list says; what else the folder gathers on the way (a Finder
// copy, a subfolder) is passed over, said with -v.
std::string ReadFolder(Session &session, const std::string &folder, ULONG family, Inputs *inputs)
{
    FolderListing listing;
    const std::string wrong = ListFolder(folder, &listing);
    inputs->notes.insert(inputs->notes.end(), listing.notes.begin(), listing.notes.end());
    inputs->verboseNotes.insert(inputs->verboseNotes.end(), listing.verboseNotes.begin(), listing.verboseNotes.end());
    if (!wrong.empty())
        return wrong;
    std::vector<std::pair<uint32_t, std::string>> taken;  // by pixels, to be said in that order
    for (const FolderPicture &picture : listing.pictures) {
        const std::string wrong = ReadFile(session, picture.path, family, SourceKind::IconsetPng, inputs);
        if (!wrong.empty())
            return wrong;
        Source &source = *inputs->sources.back();
        source.scale = picture.scale;
        const std::string size = std::to_string(source.width) + "x" + std::to_string(source.height);
        if (picture.said && (source.width != picture.said->first || source.height != picture.said->second))
            return ShownName(picture.path) + ": " + size + " pixels, but " +
                   (listing.layout == FolderListing::Layout::Iconset ? "its name" : "Contents.json") + " says " +
                   std::to_string(picture.said->first) + "x" + std::to_string(picture.said->second);
        // A folder of any PNGs holds what is no icon's too (a banner).
        if (!picture.said && source.width != source.height) {
            inputs->verboseNotes.push_back(source.origin + ": passed over: " + size + " is not square");
            inputs->sources.pop_back();
            continue;
        }
        taken.emplace_back(source.width, ShownName(std::filesystem::path(picture.path).filename().string()));
    }
    if (listing.layout == FolderListing::Layout::AnyPngs && !taken.empty()) {
        std::sort(taken.begin(), taken.end());
        std::string names;
        for (const auto &[width, name] : taken)
            names += (names.empty() ? "" : ", ") + name;
        const std::string start = ShownName(folder) + ": not an iconset: ";
        const std::string named = start + "took " + names + " by their pixels";
        inputs->notes.push_back(named.size() <= 72 ? named : start + "took its " + std::to_string(taken.size()) + " PNG files by their pixels");
    }
    return "";
}

std::string ReadFile(Session &session, const std::string &path, ULONG family, SourceKind kind, Inputs *inputs)
{
    std::vector<uint8_t> bytes;
    struct stat info;
    const std::string problem = ReadWholeFile(path, LargestFile, "larger than any icon file (256 MiB)", &bytes, &info);
    if (!problem.empty())
        return ShownName(path) + ": " + problem;
    if (!inputs->read.emplace(std::pair{uint64_t(info.st_dev), uint64_t(info.st_ino)}, path).second)
        return ShownName(path) + " is given twice";
    if (IsPng(bytes))
        return ReadPng(path, std::move(bytes), family, kind, inputs);
    if (IsIcns(bytes) && kind == SourceKind::PngFile) {
        if (family == EMBLEMFAM_Dark)
            return ShownName(path) + ": --dark takes PNG files and iconsets, not icns files";
        return ReadIcns(session, path, bytes, inputs);
    }
    if (const char *format = OtherPictureFormat(bytes)) {
        const bool svg = std::strcmp(format, "SVG") == 0;
        return ShownName(path) + " is " + format + (svg ? ": make it a PNG first: rsvg-convert -w 1024 -h 1024"
                                                        : ": make it a square PNG first");
    }
    return ShownName(path) + (kind == SourceKind::PngFile ? ": neither a PNG nor an icns file" : ": not a PNG file");
}

}  // namespace

namespace {

Object *PngObject(Session &session, const Source &source)
{
    return session.program().IDataTypes->NewDTObject(nullptr, DTA_SourceType, DTST_MEMORY, DTA_SourceAddress,
                                                     source.png.data(), DTA_SourceSize, source.png.size(), DTA_GroupID,
                                                     GID_PICTURE, PDTA_DestMode, PMODE_V43, TAG_DONE);
}

std::optional<std::vector<uint8_t>> PixelsOf(Session &session, const Source &source)
{
    Object *object = PngObject(session, source);
    if (!object)
        return std::nullopt;
    const LoadedPicture picture(session.program(), object, true, {}, true);
    PngRows rows(source.width, source.height);
    if (!picture.ReadInto(rows))
        return std::nullopt;
    // The rows' filter bytes are not the picture's.
    std::vector<uint8_t> pixels;
    pixels.reserve(size_t(source.width) * source.height * 4);
    for (uint32_t y = 0; y < rows.height(); y++)
        pixels.insert(pixels.end(), rows.pixels() + y * rows.rowBytes(), rows.pixels() + y * rows.rowBytes() + rows.rowBytes() - 1);
    return pixels;
}

}  // namespace

bool SamePngPixels(Session &session, const Source &a, const Source &b)
{
    if (a.width != b.width || a.height != b.height)
        return false;
    if (a.png == b.png)
        return true;
    const auto first = PixelsOf(session, a);
    return first && first == PixelsOf(session, b);
}

std::string UndecodablePng(Session &session, const Inputs &inputs)
{
    standin::ProgramInterfaces &program = session.program();
    for (const auto &source : inputs.sources) {
        if (source->png.empty())
            continue;
        Object *png = PngObject(session, *source);
        if (png) {
            program.IDataTypes->DisposeDTObject(png);
            continue;
        }
        const LONG code = program.IDOS->IoErr();
        return source->origin + ": " + session.Message(code, source->path) + " (error " + std::to_string(code) + ")";
    }
    return "";
}

std::string ReadInput(Session &session, const std::string &input, ULONG family, Inputs *inputs)
{
    std::error_code error;
    const std::string wrong = std::filesystem::is_directory(input, error)
                                  ? ReadFolder(session, input, family, inputs)
                                  : ReadFile(session, input, family, SourceKind::PngFile, inputs);
    inputs->given++;
    return wrong;
}

}  // namespace emblem
