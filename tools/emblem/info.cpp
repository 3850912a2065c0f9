// emblem info: the pictures of each file, as a table or as JSON lines.
#include <algorithm>
#include <unistd.h>
#include <cstdio>
#include <filesystem>
#include <limits>
#include <map>
#include <optional>

#include "format/catalogue.h"
#include "tools/emblem/commands.h"
#include "tools/emblem/options.h"
#include "tools/emblem/output.h"
#include "tools/emblem/parallel.h"
#include "tools/emblem/picture_choice.h"
#include "tools/emblem/session.h"

namespace emblem {
namespace {

struct Item {
    ULONG picture = 0;
    std::optional<Error> error;
    PictureInfo info{};
    PictureKind kind{};  // the element's own: scale, bits, payload bytes (0 when unknown)
};

struct FileReport {
    std::string path;
    std::optional<Session::Lengths> lengths;  // with -v
    std::optional<ULONG> pictures;
    std::optional<Error> error;
    Item first;           // picture 0, from the load that counted
    Directory directory;  // of the whole file, or of what lies before its damage
    // The pictures to list: the count, or those before the damage.
    ULONG Listed() const
    {
        if (pictures)
            return *pictures;
        return Damaged(directory) ? directory->ed_Pictures : 0;
    }
};

// With count, also learns the file's directory for the loads after it.
void Describe(Session &session, const std::string &path, Item *item, std::optional<ULONG> *count, Directory *directory,
              Session::Depth depth)
{
    Error error;
    std::unique_ptr<LoadedPicture> picture =
        session.Load(path, item->picture, count, &error, count ? nullptr : *directory, count ? directory : nullptr, depth);
    if (picture)
        item->info = picture->Info();
    else
        item->error = error;
}

// Pictures loaded at a time, over the files in order: enough to keep the
// threads busy, few enough that a file of millions of elements is listed
// in memory that does not grow with it.
const size_t Batch = 16384;

// A run of one file's pictures in a batch.
struct Slice {
    FileReport *report;
    ULONG start, count;
    std::vector<Item> items;
};

// Every file's picture 0 first, which counts its pictures and gives its
// directory, all of them spread over the threads; then the pictures in
// batches, each printed as soon as it is loaded (print(slice)), its header
// alone unless each is to be checked.
template <typename Print>
void Examine(Session &session, std::vector<FileReport> &reports, unsigned jobs, bool check, const Print &print)
{
    const Session::Depth depth = check ? Session::Depth::Pixels : Session::Depth::Header;
    // Reading headers is a few system calls a picture, less than starting a
    // thread costs: one thread unless JOBS asks for more.
    const unsigned wanted = check || jobs ? jobs : 1;
    InParallel(reports.size(), ThreadsFor(wanted, reports.size()), [&](size_t i) {
        FileReport &report = reports[i];
        Describe(session, report.path, &report.first, &report.pictures, &report.directory, depth);
        if (!report.pictures)
            report.error = report.first.error;  // the damage is the file's error, said once
    });
    // A thread costs more than decoding a classic icon: one per 64 KiB of
    // the files, which is where JPEG 2000 and PNG payloads make it pay.
    size_t most = std::numeric_limits<size_t>::max();
    if (check) {
        uintmax_t bytes = 0;
        for (const FileReport &report : reports) {
            std::error_code error;
            const uintmax_t size = report.path == "-" ? 0 : std::filesystem::file_size(report.path, error);
            if (!error)
                bytes += size;
        }
        most = 1 + bytes / 65536;
    }
    std::vector<Slice> batch;
    size_t inBatch = 0;
    auto flush = [&] {
        std::vector<std::pair<Slice *, ULONG>> loads;
        for (Slice &slice : batch)
            for (ULONG k = 0; k < slice.count; k++)
                loads.emplace_back(&slice, k);
        const size_t threads = std::min(ThreadsFor(wanted, loads.size()), most);
        session.ShareCodecWith(threads);
        InParallel(loads.size(), threads, [&](size_t i) {
            auto [slice, k] = loads[i];
            Item &item = slice->items[k];
            item.picture = slice->start + k;
            FileReport &report = *slice->report;
            if (item.picture == 0 && report.pictures)
                item = report.first;
            else
                Describe(session, report.path, &item, nullptr, &report.directory, depth);
            // What the element says of itself: from the directory, else from what loaded.
            if (std::optional<PictureKind> kind = KindAt(report.directory, item.picture))
                item.kind = *kind;
            else if (!item.error)
                item.kind = KindOfLoaded(item.picture, item.info);
        });
        for (Slice &slice : batch)
            print(slice);
        batch.clear();
        inBatch = 0;
    };
    for (FileReport &report : reports) {
        const ULONG listed = report.Listed();
        ULONG start = 0;
        do {
            const ULONG count = ULONG(std::min<size_t>(listed - start, Batch - inBatch));
            batch.push_back(Slice{&report, start, count, std::vector<Item>(count)});
            inBatch += count;
            start += count;
            if (inBatch == Batch)
                flush();
        } while (start < listed);
    }
    flush();
}

// The length of the UTF-8 sequence at text[i], 0 when it is not one.
size_t Utf8Length(const std::string &text, size_t i)
{
    const auto byte = [&](size_t k) { return k < text.size() ? (unsigned char)text[k] : 0u; };
    const unsigned lead = byte(i);
    const size_t length = lead < 0x80 ? 1 : (lead >> 5) == 6 ? 2 : (lead >> 4) == 14 ? 3 : (lead >> 3) == 30 ? 4 : 0;
    if (length == 0 || (length > 1 && lead < 0xC2) || lead > 0xF4)
        return 0;
    for (size_t k = 1; k < length; k++)
        if ((byte(i + k) & 0xC0) != 0x80)
            return 0;
    // No surrogates, no overlong three- and four-byte forms, nothing past U+10FFFF.
    if ((lead == 0xE0 && byte(i + 1) < 0xA0) || (lead == 0xED && byte(i + 1) >= 0xA0) ||
        (lead == 0xF0 && byte(i + 1) < 0x90) || (lead == 0xF4 && byte(i + 1) >= 0x90))
        return 0;
    return length;
}

// A JSON string; bytes that are no UTF-8 (file names may hold any) become
// the characters of their Latin-1 values, so that the line stays JSON.
std::string Quoted(const std::string &text)
{
    std::string out = "\"";
    for (size_t i = 0; i < text.size();) {
        const unsigned char c = text[i];
        const size_t length = Utf8Length(text, i);
        char escaped[8];
        if (length == 0) {
            std::snprintf(escaped, sizeof escaped, "\\u%04x", c);
            out += escaped;
            i++;
            continue;
        }
        if (length > 1) {
            out.append(text, i, length);
            i += length;
            continue;
        }
        switch (c) {
        case '"': out += "\\\""; break;
        case '\\': out += "\\\\"; break;
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        case '\t': out += "\\t"; break;
        default:
            if (c < 0x20) {
                std::snprintf(escaped, sizeof escaped, "\\u%04x", c);
                out += escaped;
            } else {
                out += char(c);
            }
        }
        i++;
    }
    return out + "\"";
}

// With verbose, "cause" too: why invalid data is invalid, or null.
std::string ErrorJson(const std::optional<Error> &error, bool verbose)
{
    if (!error)
        return "null";
    std::string json = "{\"code\": " + std::to_string(error->code) + ", \"message\": " + Quoted(error->message);
    if (verbose)
        json += ", \"cause\": " + (error->cause != 0 ? Quoted(CauseText(error->cause)) : std::string("null"));
    return json + "}";
}

// A file's JSON line, a slice at a time: its start with the first, its
// end with the last.
void PrintJson(const Slice &slice, bool verbose, bool checked)
{
    const FileReport &report = *slice.report;
    std::string line;
    if (slice.start == 0) {
        line = "{\"file\": " + Quoted(report.path) + ", \"pictures\": " +
               (report.pictures ? std::to_string(*report.pictures) : std::string("null")) +
               ", \"error\": " + ErrorJson(report.error, verbose);
        if (verbose && report.lengths)
            line += ", \"length\": " + std::to_string(report.lengths->actual) +
                    ", \"declared_length\": " + std::to_string(report.lengths->declared);
        line += ", \"items\": [";
    }
    for (const Item &item : slice.items) {
        line += item.picture ? ", " : "";
        line += "{\"picture\": " + std::to_string(item.picture) + ", \"error\": " + ErrorJson(item.error, verbose);
        if (item.error) {
            // What the element says of itself, where the directory knows it.
            const bool known = !item.kind.type.empty();
            line += ", \"type\": " + (known ? Quoted(item.kind.type) : "null") +
                    ", \"format\": null, \"width\": null, \"height\": null, \"depth\": null, \"masking\": null, "
                    "\"colors\": null, \"name\": null, \"family\": " + (known ? Quoted(item.kind.family) : "null") +
                    ", \"scale\": " + (known ? std::to_string(item.kind.scale) : "null") +
                    ", \"bits\": " + (known && item.kind.bits ? std::to_string(item.kind.bits) : "null") +
                    ", \"bytes\": " + (known ? std::to_string(item.kind.bytes) : "null") + "}";
            continue;
        }
        line += ", \"type\": " + Quoted(item.info.type) + ", \"format\": " + Quoted(item.info.format);
        line += ", \"width\": " + std::to_string(item.info.width) + ", \"height\": " + std::to_string(item.info.height);
        line += ", \"depth\": " + std::to_string(item.info.depth) + ", \"masking\": " + std::to_string(item.info.masking);
        line += ", \"colors\": " + std::to_string(item.info.colors) + ", \"name\": " + Quoted(item.info.name);
        line += ", \"family\": " + Quoted(item.info.family) + ", \"scale\": " + std::to_string(item.kind.scale);
        line += ", \"bits\": " + std::to_string(item.kind.bits) + ", \"bytes\": " +
                (item.kind.bytes ? std::to_string(item.kind.bytes) : std::string("null")) + "}";
    }
    if (slice.start + slice.count == report.Listed())
        line += std::string("], \"checked\": ") + (checked ? "true" : "false") + "}\n";
    std::fputs(line.c_str(), stdout);
}

const char *MaskingName(ULONG masking)
{
    switch (masking) {
    case 0: return "none";
    case 1: return "mask";
    case 4: return "alpha";
    default: return "other";
    }
}

// "16 x 16", or in points for a picture drawn at twice the scale: "16 x 16 @2x".
std::string SizeText(const PictureInfo &info, const PictureKind &kind)
{
    const ULONG scale = kind.scale ? kind.scale : 1;
    std::string text = std::to_string(info.width / scale) + " x " + std::to_string(info.height / scale);
    return scale == 2 ? text + " @2x" : text;
}

// What the file's header says of its length, where it is not the file's.
std::string LengthNote(const FileReport &report)
{
    if (!report.lengths || report.lengths->declared == report.lengths->actual)
        return "";
    const auto [declared, actual] = *report.lengths;
    return "its header gives " + std::to_string(declared) + " bytes, the file holds " + std::to_string(actual) +
           (declared > actual ? ": cut short" : ": " + std::to_string(actual - declared) + " bytes after that length");
}

// The table on standard output, failures on standard error, a slice at a
// time: the file's heading with the first.
void PrintTable(const Slice &slice, bool verbose)
{
    const FileReport &report = *slice.report;
    const ULONG listed = report.Listed();
    const std::string name = report.path == "-" ? "standard input" : ShownName(report.path);
    const char *shown = name.c_str();
    if (slice.start == 0) {
        if (!report.pictures) {
            std::fprintf(stderr, "emblem: %s\n", (Failure(report.path, std::nullopt, *report.error, verbose ? CauseWords::Whole : CauseWords::None) +
                          CreateHint(report.path))
                             .c_str());
            if (listed == 0)
                return;
            std::printf("%s: damaged; %lu picture%s before the damage\n", shown, static_cast<unsigned long>(listed),
                        listed == 1 ? "" : "s");
        } else {
            std::printf("%s: %lu picture%s\n", shown, static_cast<unsigned long>(listed), listed == 1 ? "" : "s");
        }
        if (const std::string note = LengthNote(report); !note.empty())
            std::printf("  %s\n", note.c_str());
        // 78 columns; -v adds the colours and the element's own bits.
        if (listed != 0)
            std::printf(verbose ? "  picture  type  format      size           depth  masking  colors  bits     bytes  family\n"
                                : "  picture  type  format      size           depth  masking     bytes  family\n");
    }
    for (const Item &item : slice.items) {
        if (item.error) {
            std::printf("  %7lu  %-4s  failed (error %ld)\n", static_cast<unsigned long>(item.picture),
                        item.kind.type.empty() ? "?" : item.kind.type.c_str(), long(item.error->code));
            std::fprintf(stderr, "emblem: %s\n", Failure(report.path, item.picture, *item.error, verbose ? CauseWords::Whole : CauseWords::None).c_str());
            continue;
        }
        const std::string bytes = item.kind.bytes ? std::to_string(item.kind.bytes) : "-";
        char extra[32] = "";
        if (verbose)
            std::snprintf(extra, sizeof extra, "  %6lu  %4lu", static_cast<unsigned long>(item.info.colors),
                          static_cast<unsigned long>(item.kind.bits));
        std::printf("  %7lu  %-4s  %-10s  %-13s  %5lu  %-7s%s  %8s  %s\n", static_cast<unsigned long>(item.picture),
                    item.info.type.c_str(), item.info.format.c_str(), SizeText(item.info, item.kind).c_str(),
                    static_cast<unsigned long>(item.info.depth), MaskingName(item.info.masking), extra, bytes.c_str(),
                    item.info.family.c_str());
    }
}

// With -v, after a file's pictures: every element it holds, in order, as
// icnsutil's verbose listing gives them, with what each is to the class.
void PrintElements(Session &session, const FileReport &report)
{
    std::optional<uint64_t> damagedAt;
    const std::vector<Session::ElementHeader> elements = session.ElementsOf(report.path, &damagedAt);
    std::map<uint64_t, std::string> roles;
    if (const EmblemDirectory *directory = report.directory.get()) {
        const EmblemElement *listed = DirectoryElements(directory);
        for (ULONG i = 0; i < directory->ed_Pictures; i++)
            roles[uint64_t(listed[i].ee_Offset)] = "picture " + std::to_string(i);
        for (ULONG i = 0; i < directory->ed_Masks; i++)
            roles.emplace(uint64_t(listed[directory->ed_Pictures + i].ee_Offset), "mask");
    }
    std::printf("  elements: %zu\n      offset  type      length  what\n", elements.size());
    for (const Session::ElementHeader &element : elements) {
        std::string what;
        ElementInfo info;
        if (const auto role = roles.find(element.offset); role != roles.end())
            what = role->second;
        else if (FamilyOf(element.type) != EMBLEMFAM_Plain)
            what = std::string(FamilyName(FamilyOf(element.type))) + " family";
        else if (element.type == MAKE_ID('T', 'O', 'C', ' '))
            what = "table of contents";
        else if (ClassifyElement(element.type, &info) && info.ei_IsMask)
            what = "mask, not used";
        else
            what = "not read";
        std::printf("  %10llu  %s%-4s  %10lu  %s\n", static_cast<unsigned long long>(element.offset), element.nested ? "  " : "",
                    TypeName(element.type).c_str(), static_cast<unsigned long>(element.length), what.c_str());
    }
    if (damagedAt)
        std::printf("  %10llu  damaged: no whole element header\n", static_cast<unsigned long long>(*damagedAt));
}

}  // namespace

int RunInfo(const std::vector<std::string> &args)
{
    InfoOptions options;
    const std::string wrong = ParseInfoOptions(args, &options);
    if (!wrong.empty())
        return UsageError(wrong, "info");
    if (options.help)
        return PrintHelp("info");
    if (std::count(options.files.begin(), options.files.end(), "-") && ::isatty(0))
        return UsageError(TerminalInput, "info");

    Session session;
    if (!session.ok()) {
        std::fprintf(stderr, "emblem: %s\n", session.StartError().c_str());
        return 1;
    }
    int status = 0;
    std::vector<FileReport> reports(options.files.size());
    for (size_t i = 0; i < reports.size(); i++) {
        reports[i].path = options.files[i];
        if (options.verbose)
            reports[i].lengths = session.LengthsOf(reports[i].path);
    }
    Examine(session, reports, options.jobs, options.check, [&](const Slice &slice) {
        if (slice.start == 0 && slice.report->error)
            status = 1;
        for (const Item &item : slice.items)
            if (item.error)
                status = 1;
        options.json ? PrintJson(slice, options.verbose, options.check) : PrintTable(slice, options.verbose);
        if (options.verbose && !options.json && slice.start + slice.count == slice.report->Listed())
            PrintElements(session, *slice.report);
    });
    if (!CloseStandardOutput())
        status = 1;
    return status;
}

}  // namespace emblem
