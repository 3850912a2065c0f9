#include "tests/support/written_icns.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <iterator>

#include "tests/support/icns_walk.h"

namespace testing_support {

using icns::Bytes;

Object *NewArgbPicture(standin::ProgramInterfaces &program, ULONG width, ULONG height, const Bytes &argb)
{
    Object *o = program.IDataTypes->NewDTObject(nullptr, DTA_SourceType, DTST_RAM, DTA_BaseName, "emblem", TAG_DONE);
    if (!o || width == 0 || height == 0)
        return o;
    BitMapHeader *header = nullptr;
    program.IDataTypes->GetDTAttrs(o, PDTA_BitMapHeader, &header, TAG_DONE);
    header->bmh_Width = UWORD(width);
    header->bmh_Height = UWORD(height);
    header->bmh_Depth = 32;
    header->bmh_Masking = mskHasAlpha;
    pdtBlitPixelArray write = {PDTM_WRITEPIXELARRAY, const_cast<uint8_t *>(argb.data()), PBPAFMT_ARGB, width * 4, 0, 0,
                               width, height};
    if (!program.IIntuition->IDoMethodA(o, &write)) {
        program.IDataTypes->DisposeDTObject(o);
        return nullptr;
    }
    return o;
}

Bytes IconPixels(ULONG width, ULONG height, unsigned seed)
{
    Bytes argb(size_t(width) * height * 4);
    uint32_t state = seed * 2654435761u + 1;
    auto next = [&state] { return state = state * 1664525u + 1013904223u, uint8_t(state >> 24); };
    for (ULONG y = 0; y < height; y++)
        for (ULONG x = 0; x < width; x++) {
            uint8_t *p = &argb[(size_t(y) * width + x) * 4];
            const bool corner = x < width / 4 && y < height / 4;
            const bool band = y >= height / 2 && y < height / 2 + height / 8 + 1;
            p[0] = corner ? 0 : x < width / 2 ? 0xFF : uint8_t(255 * y / height);
            p[1] = corner ? 0x7F : band ? next() : uint8_t(0x20 + (seed * 40) % 200);
            p[2] = band ? next() : uint8_t(255 * x / width);
            p[3] = band ? next() : uint8_t(x < width / 3 ? 0x10 : 0xC0);
        }
    return argb;
}

Bytes ArgbToRgba(const Bytes &argb)
{
    Bytes rgba(argb.size());
    for (size_t i = 0; i < argb.size(); i += 4) {
        rgba[i] = argb[i + 1];
        rgba[i + 1] = argb[i + 2];
        rgba[i + 2] = argb[i + 3];
        rgba[i + 3] = argb[i];
    }
    return rgba;
}

namespace {

uint32_t Read32(const Bytes &bytes, size_t at)
{
    return uint32_t(bytes[at]) << 24 | uint32_t(bytes[at + 1]) << 16 | uint32_t(bytes[at + 2]) << 8 | bytes[at + 3];
}

std::vector<WrittenElement> ReadRun(const Bytes &bytes, size_t from, size_t end, bool nestedAllowed)
{
    std::vector<WrittenElement> elements;
    size_t stopped = 0;
    for (const icns::Piece &piece : icns::WalkElements(bytes.data(), from, end, &stopped)) {
        WrittenElement element;
        element.type = piece.type;
        element.payload.assign(bytes.begin() + long(piece.data), bytes.begin() + long(piece.data + piece.length));
        if (nestedAllowed && element.type == icns::FamilyElementType)
            element.nested = ReadRun(bytes, piece.data, piece.data + piece.length, false);
        elements.push_back(element);
    }
    EXPECT_EQ(stopped, end) << "the element at " << stopped << " is cut short, under 8 bytes or runs past its container";
    return elements;
}

}  // namespace

std::vector<WrittenElement> ReadElements(const Bytes &file)
{
    EXPECT_GE(file.size(), 8u);
    if (file.size() < 8)
        return {};
    EXPECT_EQ(std::string(file.begin(), file.begin() + 4), "icns");
    EXPECT_EQ(Read32(file, 4), file.size()) << "the header's length is the file's";
    return ReadRun(file, 8, file.size(), true);
}

std::string TypesOf(const std::vector<WrittenElement> &elements)
{
    std::string types;
    for (const WrittenElement &element : elements) {
        if (!types.empty())
            types += ' ';
        if (!element.nested.empty())
            types += "dark [" + TypesOf(element.nested) + "]";
        else
            types += element.type == "TOC " ? "TOC" : element.type;
    }
    return types;
}

Bytes ReadFileBytes(const std::string &path)
{
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), {});
}

std::string Fnv1a(const Bytes &bytes)
{
    uint64_t h = 0xCBF29CE484222325ull;
    for (uint8_t b : bytes)
        h = (h ^ b) * 0x100000001B3ull;
    char text[17];
    std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(h));
    return text;
}

}  // namespace testing_support
