/*
 * Holds the catalogue to a second table written by hand, so that a slip in either shows as a
 * difference. One test walks that table through ClassifyElement and MaskTypeFor and then walks
 * ElementCatalogue itself for the scale and the number of entries. The others cover the codes of
 * nested families and codes that must be refused. Before ClassifyElement is called the record is
 * filled with 0xAB bytes, so a field it leaves unwritten fails the comparison instead of passing
 * as zero.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "format/catalogue.h"
#include "tests/support/icns_writer.h"

namespace {

// One expected entry. The rows below are filled by position, so the order of the fields matters.
// In each row depth is channels times bits, as 4 * 8 = 32 for il32. A null maskType means that no
// mask belongs to the type, while a one-bit type names itself, since it carries picture and mask
// together. newer is compared with ei_Numbering and takes 0, 1 or 2, so it is no plain flag.
struct Row {
    const char *type;
    UWORD image, mask, width, height, channels, bits, depth;
    const char *maskType;
    UWORD formats, newer;
};

// The EMBLEMPF_ values are bit numbers, so each is shifted into a set of formats. A type that is
// only a mask has the empty set, 0.
const UWORD OneBit = 1 << EMBLEMPF_OneBit, Indexed = 1 << EMBLEMPF_Indexed;
const UWORD RunLengthOrJpeg = (1 << EMBLEMPF_RunLength) | (1 << EMBLEMPF_Jpeg2000);
const UWORD JpegOrPng = RunLengthOrJpeg | (1 << EMBLEMPF_Png);
const UWORD PngOrJpeg = (1 << EMBLEMPF_Png) | (1 << EMBLEMPF_Jpeg2000);
const UWORD ArgbOrPng = (1 << EMBLEMPF_Argb) | (1 << EMBLEMPF_Png);

// The catalogue as the format describes it, written out once more by hand:
// the 22 classic types, then the newer ones.
const Row Expected[] = {
    {"ICN#", 1, 1, 32, 32, 1, 1, 1, "ICN#", OneBit, 0},
    {"icl4", 1, 0, 32, 32, 1, 4, 4, "ICN#", Indexed, 0},
    {"icl8", 1, 0, 32, 32, 1, 8, 8, "ICN#", Indexed, 0},
    {"il32", 1, 0, 32, 32, 4, 8, 32, "l8mk", RunLengthOrJpeg, 0},
    {"l8mk", 0, 1, 32, 32, 1, 8, 8, nullptr, 0, 0},
    {"ics#", 1, 1, 16, 16, 1, 1, 1, "ics#", OneBit, 0},
    {"ics4", 1, 0, 16, 16, 1, 4, 4, "ics#", Indexed, 0},
    {"ics8", 1, 0, 16, 16, 1, 8, 8, "ics#", Indexed, 0},
    {"is32", 1, 0, 16, 16, 4, 8, 32, "s8mk", RunLengthOrJpeg, 0},
    {"s8mk", 0, 1, 16, 16, 1, 8, 8, nullptr, 0, 0},
    {"icm#", 1, 1, 16, 12, 1, 1, 1, "icm#", OneBit, 0},
    {"icm4", 1, 0, 16, 12, 1, 4, 4, "icm#", Indexed, 0},
    {"icm8", 1, 0, 16, 12, 1, 8, 8, "icm#", Indexed, 0},
    {"ich#", 1, 1, 48, 48, 1, 1, 1, "ich#", OneBit, 0},
    {"ich4", 1, 0, 48, 48, 1, 4, 4, "ich#", Indexed, 0},
    {"ich8", 1, 0, 48, 48, 1, 8, 8, "ich#", Indexed, 0},
    {"ih32", 1, 0, 48, 48, 4, 8, 32, "h8mk", RunLengthOrJpeg, 0},
    {"h8mk", 0, 1, 48, 48, 1, 8, 8, nullptr, 0, 0},
    {"it32", 1, 0, 128, 128, 4, 8, 32, "t8mk", RunLengthOrJpeg, 0},
    {"t8mk", 0, 1, 128, 128, 1, 8, 8, nullptr, 0, 0},
    {"ic08", 1, 0, 256, 256, 4, 8, 32, nullptr, JpegOrPng, 0},
    {"ic09", 1, 0, 512, 512, 4, 8, 32, nullptr, JpegOrPng, 0},
    {"ic04", 1, 0, 16, 16, 4, 8, 32, nullptr, ArgbOrPng, 1},
    {"icsb", 1, 0, 18, 18, 4, 8, 32, nullptr, ArgbOrPng, 1},
    {"ic05", 1, 0, 32, 32, 4, 8, 32, nullptr, ArgbOrPng, 1},
    {"icp4", 1, 0, 16, 16, 4, 8, 32, "s8mk", PngJpegOrRunLength, 1},
    {"icp5", 1, 0, 32, 32, 4, 8, 32, "l8mk", PngJpegOrRunLength, 1},
    {"icp6", 1, 0, 64, 64, 4, 8, 32, nullptr, PngOrJpeg, 1},
    {"ic07", 1, 0, 128, 128, 4, 8, 32, nullptr, PngOrJpeg, 1},
    {"ic11", 1, 0, 32, 32, 4, 8, 32, nullptr, PngOrJpeg, 1},
    {"icsB", 1, 0, 36, 36, 4, 8, 32, nullptr, PngOrJpeg, 1},
    {"ic12", 1, 0, 64, 64, 4, 8, 32, nullptr, PngOrJpeg, 1},
    {"ic13", 1, 0, 256, 256, 4, 8, 32, nullptr, PngOrJpeg, 1},
    {"ic14", 1, 0, 512, 512, 4, 8, 32, nullptr, PngOrJpeg, 1},
    {"ic10", 1, 0, 1024, 1024, 4, 8, 32, nullptr, PngOrJpeg, 1},
    {"sb24", 1, 0, 24, 24, 4, 8, 32, nullptr, PngOrJpeg, 2},
    {"SB24", 1, 0, 48, 48, 4, 8, 32, nullptr, PngOrJpeg, 2},
};

TEST(Catalogue, ClassifiesEveryKnownType)
{
    for (const Row &row : Expected) {
        SCOPED_TRACE(row.type);
        ElementInfo info;
        std::memset(&info, 0xAB, sizeof info);  // a record with a stale payload in it
        // Stops at a refused type, because the checks below would then all fail for that one
        // reason.
        ASSERT_TRUE(ClassifyElement(icns::TypeCode(row.type), &info));
        EXPECT_EQ(info.ei_Type, icns::TypeCode(row.type));
        EXPECT_EQ(info.ei_IsImage, row.image);
        EXPECT_EQ(info.ei_IsMask, row.mask);
        EXPECT_EQ(info.ei_Width, row.width);
        EXPECT_EQ(info.ei_Height, row.height);
        EXPECT_EQ(info.ei_Channels, row.channels);
        EXPECT_EQ(info.ei_BitsPerChannel, row.bits);
        EXPECT_EQ(info.ei_Depth, row.depth);
        // Classifying describes the type alone. The payload fields must come back cleared, and the
        // caller fills them in afterwards.
        EXPECT_EQ(info.ei_DataLength, 0u);
        EXPECT_EQ(info.ei_Data, nullptr);
        // Code 0 is the answer for a type without a mask: is32 gives s8mk, and s8mk itself gives
        // 0.
        EXPECT_EQ(MaskTypeFor(icns::TypeCode(row.type)), row.maskType ? icns::TypeCode(row.maskType) : 0u);
        EXPECT_EQ(info.ei_Formats, row.formats);
        EXPECT_EQ(info.ei_Numbering, row.newer);
    }
    // Drawn at twice the scale: the Retina kinds and SB24.
    for (const CatalogueEntry &entry : ElementCatalogue) {
        // The first character sits in the highest byte, so 0x69633131 reads as "ic11".
        const std::string type = {char(entry.ce_Type >> 24), char(entry.ce_Type >> 16), char(entry.ce_Type >> 8), char(entry.ce_Type)};
        const bool twice = type == "ic11" || type == "icsB" || type == "ic12" || type == "ic13" || type == "ic14" ||
                           type == "ic10" || type == "SB24";
        // The catalogue's width and height are pixels and are not divided by the scale: ic09 is
        // 512 wide at scale 1, ic14 is 512 wide at scale 2.
        EXPECT_EQ(entry.ce_Scale, twice ? 2 : 1) << type;
    }
    // The first loop shows that each expected type is in the catalogue. Equal counts then show
    // that the catalogue has no further entry, which the loop alone would miss.
    EXPECT_EQ(std::size(ElementCatalogue), std::size(Expected));
}

TEST(Catalogue, TheNestedFamilies)
{
    EXPECT_EQ(FamilyOf(icns::TypeCode("slct")), EMBLEMFAM_Selected);
    EXPECT_EQ(FamilyOf(icns::TypeCode("sbtp")), EMBLEMFAM_Template);
    // This code has no printable characters and is therefore given as a number, its first byte
    // highest. The next test passes the same four bytes as a string.
    EXPECT_EQ(FamilyOf(0xFDD92FA8), EMBLEMFAM_Dark);
    for (const char *type : {"icns", "ic10", "TOC ", "SLCT"})
        EXPECT_EQ(FamilyOf(icns::TypeCode(type)), EMBLEMFAM_Plain) << type;
}

// Codes are compared exactly: "ICL8" and "Icn#" differ from known types only in case, "icm " only
// in its last character. The family codes that FamilyOf knows are refused here too, since they
// name no single picture.
TEST(Catalogue, UnknownTypesLeaveAnEmptyRecord)
{
    // Among them the elements that are no pictures, which today's files carry.
    for (const char *type : {"\0\0\0\0", "icns", "ICL8", "Icn#", "IL32", "IC10", "icm ", "TOC ", "icnV", "info", "name",
                             "slct", "sbtp", "tile", "over", "drop", "open", "odrp", "sbpp", "\xFD\xD9\x2F\xA8"}) {
        SCOPED_TRACE(type);
        ElementInfo info;
        std::memset(&info, 0xAB, sizeof info);
        EXPECT_FALSE(ClassifyElement(icns::TypeCode(type), &info));
        EXPECT_EQ(info.ei_Type, 0u);
        // The fields are joined with OR, so the result is 0 only when each of them is 0. A failure
        // does not tell which field was left over.
        EXPECT_EQ(info.ei_IsImage | info.ei_IsMask | info.ei_Width | info.ei_Height | info.ei_Channels |
                      info.ei_BitsPerChannel | info.ei_Depth | info.ei_Formats | info.ei_Numbering,
                  0);
        EXPECT_EQ(info.ei_DataLength, 0u);
        EXPECT_EQ(info.ei_Data, nullptr);
        EXPECT_EQ(MaskTypeFor(icns::TypeCode(type)), 0u);
    }
}

}  // namespace
