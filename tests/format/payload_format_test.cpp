// Which format a payload holds, from its kind and its first bytes, and how
// long a payload of each kind may be.
#include <gtest/gtest.h>

#include "format/payload_format.h"
#include "tests/support/icns_writer.h"

namespace {

using icns::Bytes;

ULONG FormatOf(const char *type, Bytes payload, ULONG width = 0, ULONG height = 0)
{
    ElementInfo info{};
    ClassifyElement(icns::TypeCode(type), &info);
    info.ei_Data = payload.data();
    info.ei_DataLength = ULONG(payload.size());
    return PayloadFormatOf(&info, width ? width : info.ei_Width, height ? height : info.ei_Height);
}

const Bytes Png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n', 0, 0};
const Bytes Argb = {'A', 'R', 'G', 'B', 0, 0};
const Bytes Other(12, 0x42);

TEST(PayloadFormat, TheKindAndTheFirstBytesDecide)
{
    struct {
        const char *type;
        Bytes payload;
        ULONG width, height;
        ULONG format;
    } cases[] = {
        {"ICN#", Other, 0, 0, EMBLEMPF_OneBit},
        {"icl4", Png, 0, 0, EMBLEMPF_Indexed},  // no PNG in the classic indexed kinds
        {"is32", Png, 0, 0, EMBLEMPF_RunLength},
        {"ic08", Other, 0, 0, EMBLEMPF_Jpeg2000},
        {"ic08", Png, 0, 0, EMBLEMPF_Png},
        {"ic08", Other, 256, 128, EMBLEMPF_RunLength},  // below 256 x 256: channels
        {"ic04", Argb, 0, 0, EMBLEMPF_Argb},
        {"ic04", Png, 0, 0, EMBLEMPF_Png},
        {"ic04", Other, 0, 0, 0},  // neither: nothing it may hold
        {"ic04", Bytes{'A', 'R', 'G'}, 0, 0, 0},
        {"ic10", Other, 0, 0, EMBLEMPF_Jpeg2000},
        {"ic10", Png, 0, 0, EMBLEMPF_Png},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.type);
        EXPECT_EQ(FormatOf(c.type, c.payload, c.width, c.height), c.format);
    }
}

TEST(PayloadFormat, CeilingsByKind)
{
    struct {
        const char *type;
        ULONG ceiling;
    } cases[] = {
        {"ICN#", 256},
        {"icm#", 48},
        {"icl4", 512},
        {"ich8", 2304},
        {"is32", 2 * 3 * 256 + 1024},
        {"it32", 2 * 3 * 16384 + 1024},
        {"ic04", 4 * 256 + (1u << 20)},  // the PNG bound is the larger of its two
        {"ic08", 4 * 65536 + (1u << 20)},
        {"ic10", 4 * 1024 * 1024 + (1u << 20)},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.type);
        ElementInfo info{};
        ClassifyElement(icns::TypeCode(c.type), &info);
        EXPECT_EQ(PayloadCeiling(&info), c.ceiling);
    }
}

}  // namespace
