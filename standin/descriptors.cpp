#include "standin/descriptors.h"

#include <algorithm>
#include <cstring>
#include <cctype>
#include <filesystem>
#include <cstdio>

namespace standin {
namespace {

using Bytes = std::vector<UBYTE>;

ULONG Get32(const std::vector<UBYTE> &bytes, size_t at)
{
    return ULONG(bytes[at]) << 24 | ULONG(bytes[at + 1]) << 16 | ULONG(bytes[at + 2]) << 8 | bytes[at + 3];
}

UWORD Get16(const std::vector<UBYTE> &bytes, size_t at)
{
    return UWORD(bytes[at] << 8 | bytes[at + 1]);
}

// A NUL-terminated string at an offset inside the chunk.
bool GetString(const std::vector<UBYTE> &chunk, ULONG offset, std::string *text)
{
    if (offset >= chunk.size())
        return false;
    const auto end = std::find(chunk.begin() + offset, chunk.end(), 0);
    if (end == chunk.end())
        return false;
    text->assign(chunk.begin() + offset, end);
    return true;
}

bool ReadHeaderChunk(const std::vector<UBYTE> &chunk, Descriptor *d)
{
    if (chunk.size() < 32)
        return false;
    const ULONG maskAt = Get32(chunk, 12);
    d->groupID = Get32(chunk, 16);
    d->id = Get32(chunk, 20);
    const auto maskLength = WORD(Get16(chunk, 24));
    d->flags = Get16(chunk, 28);
    d->priority = Get16(chunk, 30);
    if (!GetString(chunk, Get32(chunk, 0), &d->name) || !GetString(chunk, Get32(chunk, 4), &d->baseName) ||
        !GetString(chunk, Get32(chunk, 8), &d->pattern) || maskLength < 0 || maskAt > chunk.size() ||
        size_t(maskLength) * 2 > chunk.size() - maskAt)
        return false;
    d->mask.clear();
    for (WORD i = 0; i < maskLength; i++)
        d->mask.push_back(WORD(Get16(chunk, maskAt + 2 * size_t(i))));
    return true;
}

// AmigaDOS patterns as descriptors use them: "#?" any run, "?" any one
// character, the rest literal, without regard to case.
bool MatchPattern(const char *pattern, const char *name)
{
    if (pattern[0] == '#' && pattern[1] == '?') {
        for (const char *rest = name;; rest++) {
            if (MatchPattern(pattern + 2, rest))
                return true;
            if (!*rest)
                return false;
        }
    }
    if (!*pattern)
        return !*name;
    if (!*name)
        return false;
    if (*pattern != '?' && std::tolower(UBYTE(*pattern)) != std::tolower(UBYTE(*name)))
        return false;
    return MatchPattern(pattern + 1, name + 1);
}



void Put32(Bytes &out, ULONG value)
{
    for (int shift = 24; shift >= 0; shift -= 8)
        out.push_back(UBYTE(value >> shift));
}

void Put16(Bytes &out, UWORD value)
{
    out.push_back(UBYTE(value >> 8));
    out.push_back(UBYTE(value));
}

void PutChunk(Bytes &out, const char *id, const Bytes &data)
{
    out.insert(out.end(), id, id + 4);
    Put32(out, ULONG(data.size()));
    out.insert(out.end(), data.begin(), data.end());
    if (data.size() % 2)
        out.push_back(0);
}

// The header, then the strings and the mask it points to by offsets from
// the start of the chunk's data.
Bytes HeaderChunk(const DataTypeHeader &header)
{
    Bytes strings;
    auto place = [&](CONST_STRPTR text) {
        const ULONG offset = 32 + ULONG(strings.size());
        strings.insert(strings.end(), text, text + std::strlen(text) + 1);
        return offset;
    };
    const ULONG name = place(header.dth_Name), baseName = place(header.dth_BaseName), pattern = place(header.dth_Pattern);
    if (strings.size() % 2)
        strings.push_back(0);
    const ULONG mask = 32 + ULONG(strings.size());
    for (WORD i = 0; i < header.dth_MaskLen; i++)
        Put16(strings, UWORD(header.dth_Mask[i]));
    Bytes data;
    for (ULONG value : {name, baseName, pattern, mask, header.dth_GroupID, header.dth_ID})
        Put32(data, value);
    for (UWORD value : {UWORD(header.dth_MaskLen), UWORD(0), header.dth_Flags, header.dth_Priority})
        Put16(data, value);
    data.insert(data.end(), strings.begin(), strings.end());
    return data;
}

}  // namespace

std::vector<UBYTE> DescriptorFile(const DataTypeHeader &header)
{
    Bytes body = {'D', 'T', 'Y', 'P'};
    PutChunk(body, "NAME", Bytes(header.dth_Name, header.dth_Name + std::strlen(header.dth_Name) + 1));
    PutChunk(body, "DTHD", HeaderChunk(header));
    Bytes file;
    PutChunk(file, "FORM", body);
    return file;
}

bool ParseDescriptor(const std::vector<UBYTE> &file, Descriptor *descriptor)
{
    if (file.size() < 12 || Get32(file, 0) != MAKE_ID('F', 'O', 'R', 'M') || Get32(file, 8) != MAKE_ID('D', 'T', 'Y', 'P'))
        return false;
    const size_t end = std::min<size_t>(file.size(), size_t(Get32(file, 4)) + 8);
    for (size_t at = 12; at + 8 <= end;) {
        const ULONG id = Get32(file, at), length = Get32(file, at + 4);
        if (length > end - at - 8)
            return false;
        if (id == MAKE_ID('D', 'T', 'H', 'D'))
            return ReadHeaderChunk(std::vector<UBYTE>(file.begin() + long(at + 8), file.begin() + long(at + 8 + length)), descriptor);
        at += 8 + length + length % 2;
    }
    return false;
}

bool ReadDescriptor(const std::string &path, Descriptor *descriptor)
{
    std::vector<UBYTE> file;
    if (FILE *in = std::fopen(path.c_str(), "rb")) {
        UBYTE buffer[4096];
        for (size_t got; (got = std::fread(buffer, 1, sizeof buffer, in)) > 0;)
            file.insert(file.end(), buffer, buffer + got);
        std::fclose(in);
    }
    return ParseDescriptor(file, descriptor);
}

std::vector<Descriptor> ReadDescriptors(const std::string &directory)
{
    std::vector<Descriptor> descriptors;
    std::error_code error;
    for (const auto &entry : std::filesystem::directory_iterator(directory, error)) {
        const std::string name = entry.path().filename().string();
        // Icons and backdrop files beside the descriptors are none.
        if (name.ends_with(".info") || name.ends_with(".backdrop"))
            continue;
        Descriptor descriptor;
        if (entry.is_regular_file() && ReadDescriptor(entry.path().string(), &descriptor))
            descriptors.push_back(descriptor);
    }
    // The stand-in's own PNG class is no system's: its descriptor is built
    // in, unless the directory holds one of that name.
    Descriptor png;
    if (std::none_of(descriptors.begin(), descriptors.end(), [](const Descriptor &d) { return d.name == PngDescriptor.dth_Name; }) &&
        ParseDescriptor(DescriptorFile(PngDescriptor), &png))
        descriptors.push_back(png);
    std::stable_sort(descriptors.begin(), descriptors.end(), [](const Descriptor &a, const Descriptor &b) {
        return a.priority != b.priority ? a.priority > b.priority : a.mask.size() > b.mask.size();
    });
    return descriptors;
}

bool Matches(const Descriptor &descriptor, const UBYTE *bytes, LONG length, CONST_STRPTR name)
{
    if (descriptor.mask.empty() || LONG(descriptor.mask.size()) > length)
        return false;
    const bool caseCounts = descriptor.flags & DTF_CASE;
    for (size_t i = 0; i < descriptor.mask.size(); i++) {
        const WORD want = descriptor.mask[i];
        if (want < 0)
            continue;
        const int have = bytes[i];
        if (caseCounts ? have != want : std::tolower(have) != std::tolower(want))
            return false;
    }
    return !name || descriptor.pattern.empty() || MatchPattern(descriptor.pattern.c_str(), name);
}

}  // namespace standin
