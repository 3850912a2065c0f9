// emblem info: the pictures of each file, as a table or as JSON lines.
#include <cstdio>
#include <optional>
#include <sstream>

#include "tools/emblem/commands.h"
#include "tools/emblem/session.h"

namespace emblem {
namespace {

struct Item {
    ULONG picture;
    std::optional<Error> error;
    PictureInfo info;
};

struct FileReport {
    std::string path;
    std::optional<ULONG> pictures;
    std::optional<Error> error;
    std::vector<Item> items;
};

FileReport Examine(Session &session, const std::string &path)
{
    FileReport report{path, std::nullopt, std::nullopt, {}};
    Error error;
    std::unique_ptr<LoadedPicture> first = session.Load(path, 0, &report.pictures, &error);
    if (!report.pictures) {
        report.error = error;
        return report;
    }
    for (ULONG i = 0; i < *report.pictures; i++) {
        std::unique_ptr<LoadedPicture> picture = i == 0 ? std::move(first) : session.Load(path, i, nullptr, &error);
        if (picture)
            report.items.push_back(Item{i, std::nullopt, picture->Info()});
        else
            report.items.push_back(Item{i, error, {}});
    }
    return report;
}

std::string Quoted(const std::string &text)
{
    std::string out = "\"";
    for (unsigned char c : text) {
        switch (c) {
        case '"': out += "\\\""; break;
        case '\\': out += "\\\\"; break;
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        case '\t': out += "\\t"; break;
        default:
            if (c < 0x20) {
                char escaped[8];
                std::snprintf(escaped, sizeof escaped, "\\u%04x", c);
                out += escaped;
            } else {
                out += char(c);
            }
        }
    }
    return out + "\"";
}

std::string ErrorJson(const std::optional<Error> &error)
{
    if (!error)
        return "null";
    return "{\"code\": " + std::to_string(error->code) + ", \"message\": " + Quoted(error->message) + "}";
}

void PrintJson(const FileReport &report)
{
    std::ostringstream line;
    line << "{\"file\": " << Quoted(report.path) << ", \"pictures\": "
         << (report.pictures ? std::to_string(*report.pictures) : "null") << ", \"error\": " << ErrorJson(report.error)
         << ", \"items\": [";
    for (size_t i = 0; i < report.items.size(); i++) {
        const Item &item = report.items[i];
        line << (i ? ", " : "") << "{\"picture\": " << item.picture << ", \"error\": " << ErrorJson(item.error);
        if (item.error) {
            line << ", \"type\": null, \"format\": null, \"width\": null, \"height\": null, \"depth\": null, \"masking\": null, "
                    "\"colors\": null, \"name\": null}";
            continue;
        }
        line << ", \"type\": " << Quoted(item.info.type) << ", \"format\": " << Quoted(item.info.format)
             << ", \"width\": " << item.info.width << ", \"height\": " << item.info.height << ", \"depth\": " << item.info.depth
             << ", \"masking\": " << item.info.masking << ", \"colors\": " << item.info.colors
             << ", \"name\": " << Quoted(item.info.name) << "}";
    }
    line << "]}\n";
    std::fputs(line.str().c_str(), stdout);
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

void PrintTable(const FileReport &report)
{
    if (!report.pictures) {
        std::printf("%s: %s (error %ld)\n", report.path.c_str(), report.error->message.c_str(), long(report.error->code));
        return;
    }
    std::printf("%s: %lu picture%s\n", report.path.c_str(), static_cast<unsigned long>(*report.pictures),
                *report.pictures == 1 ? "" : "s");
    if (report.items.empty())
        return;
    std::printf("  picture  type  format      size         depth  masking  colours\n");
    for (const Item &item : report.items) {
        if (item.error) {
            std::printf("  %7lu  %s (error %ld)\n", static_cast<unsigned long>(item.picture), item.error->message.c_str(),
                        long(item.error->code));
            continue;
        }
        const std::string size = std::to_string(item.info.width) + " x " + std::to_string(item.info.height);
        std::printf("  %7lu  %-4s  %-10s  %-11s  %5lu  %-7s  %7lu\n", static_cast<unsigned long>(item.picture),
                    item.info.type.c_str(), item.info.format.c_str(), size.c_str(),
                    static_cast<unsigned long>(item.info.depth), MaskingName(item.info.masking),
                    static_cast<unsigned long>(item.info.colors));
    }
}

}  // namespace

int RunInfo(const std::vector<std::string> &args)
{
    bool json = false;
    std::vector<std::string> files;
    for (const std::string &arg : args) {
        if (arg == "--json")
            json = true;
        else if (!arg.empty() && arg[0] == '-' && arg != "-")
            return UsageError("unknown option '" + arg + "'");
        else
            files.push_back(arg);
    }
    if (files.empty())
        return UsageError("info needs at least one file");

    Session session;
    if (!session.ok()) {
        std::fprintf(stderr, "emblem: %s\n", session.StartError().c_str());
        return 1;
    }
    int status = 0;
    for (const std::string &file : files) {
        const FileReport report = Examine(session, file);
        if (report.error)
            status = 1;
        for (const Item &item : report.items)
            if (item.error)
                status = 1;
        json ? PrintJson(report) : PrintTable(report);
    }
    return status;
}

}  // namespace emblem
