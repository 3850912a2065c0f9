/*
 * Holds the element catalogue against a second, handwritten table. Each row's type goes through
 * ClassifyElement, whose record is compared field by field, and through MaskTypeFor, which names
 * the element that supplies its mask. Records are filled with junk beforehand, so a field the
 * classifier forgets to set shows up. Types outside the catalogue must be refused and leave a
 * zeroed record.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "container/catalogue.h"

namespace {

// Reads exactly four characters and does not stop at a zero, so a type of four zero bytes can be
// tried too.
ULONG Code(const char *type)
{
    return MAKE_ID(type[0], type[1], type[2], type[3]);
}

// What one type must classify as. A null maskType means that no element supplies a mask, for which
// MaskTypeFor gives 0. The one-bit kinds name themselves, since they carry picture and mask
// together.
struct Row {
    const char *type;
    UWORD image, mask, width, height, channels, bits, depth;
    const char *maskType;
};

// The catalogue as the format describes it, written out once more by hand.
const Row Expected[] = {
    {"ICN#", 1, 1, 32, 32, 1, 1, 1, "ICN#"},   {"icl4", 1, 0, 32, 32, 1, 4, 4, "ICN#"},
    {"icl8", 1, 0, 32, 32, 1, 8, 8, "ICN#"},   {"il32", 1, 0, 32, 32, 4, 8, 32, "l8mk"},
    {"l8mk", 0, 1, 32, 32, 1, 8, 8, nullptr},  {"ics#", 1, 1, 16, 16, 1, 1, 1, "ics#"},
    {"ics4", 1, 0, 16, 16, 1, 4, 4, "ics#"},   {"ics8", 1, 0, 16, 16, 1, 8, 8, "ics#"},
    {"is32", 1, 0, 16, 16, 4, 8, 32, "s8mk"},  {"s8mk", 0, 1, 16, 16, 1, 8, 8, nullptr},
    {"icm#", 1, 1, 16, 12, 1, 1, 1, "icm#"},   {"icm4", 1, 0, 16, 12, 1, 4, 4, "icm#"},
    {"icm8", 1, 0, 16, 12, 1, 8, 8, "icm#"},   {"ich#", 1, 1, 48, 48, 1, 1, 1, "ich#"},
    {"ich4", 1, 0, 48, 48, 1, 4, 4, "ich#"},   {"ich8", 1, 0, 48, 48, 1, 8, 8, "ich#"},
    {"ih32", 1, 0, 48, 48, 4, 8, 32, "h8mk"},  {"h8mk", 0, 1, 48, 48, 1, 8, 8, nullptr},
    {"it32", 1, 0, 128, 128, 4, 8, 32, "t8mk"}, {"t8mk", 0, 1, 128, 128, 1, 8, 8, nullptr},
    {"ic08", 1, 0, 256, 256, 4, 8, 32, nullptr}, {"ic09", 1, 0, 512, 512, 4, 8, 32, nullptr},
};

TEST(Catalogue, ClassifiesEveryKnownType)
{
    for (const Row &row : Expected) {
        SCOPED_TRACE(row.type);
        ElementInfo info;
        std::memset(&info, 0xAB, sizeof info);  // a record with a stale payload in it
        ASSERT_TRUE(ClassifyElement(Code(row.type), &info));
        EXPECT_EQ(info.ei_Type, Code(row.type));
        EXPECT_EQ(info.ei_IsImage, row.image);
        EXPECT_EQ(info.ei_IsMask, row.mask);
        EXPECT_EQ(info.ei_Width, row.width);
        EXPECT_EQ(info.ei_Height, row.height);
        EXPECT_EQ(info.ei_Channels, row.channels);
        EXPECT_EQ(info.ei_BitsPerChannel, row.bits);
        EXPECT_EQ(info.ei_Depth, row.depth);
        // Classifying describes the type only, so the payload fields must be cleared, not left as
        // they were.
        EXPECT_EQ(info.ei_DataLength, 0u);
        EXPECT_EQ(info.ei_Data, nullptr);
        EXPECT_EQ(MaskTypeFor(Code(row.type)), row.maskType ? Code(row.maskType) : 0u);
    }
    // The loop can't notice a catalogue entry that has no row here; the equal sizes do.
    EXPECT_EQ(std::size(ElementCatalogue), std::size(Expected));
}

TEST(Catalogue, UnknownTypesLeaveAnEmptyRecord)
{
    // Near misses: wrong case, a trailing space, the container's own type and a number past the
    // last known one. Matching must be exact in all four bytes.
    for (const char *type : {"\0\0\0\0", "icns", "ICL8", "Icn#", "IL32", "ic10", "icm "}) {
        SCOPED_TRACE(type);
        ElementInfo info;
        std::memset(&info, 0xAB, sizeof info);
        EXPECT_FALSE(ClassifyElement(Code(type), &info));
        EXPECT_EQ(info.ei_Type, 0u);
        // The OR is 0 only if every one of these fields is.
        EXPECT_EQ(info.ei_IsImage | info.ei_IsMask | info.ei_Width | info.ei_Height | info.ei_Channels |
                      info.ei_BitsPerChannel | info.ei_Depth,
                  0);
        EXPECT_EQ(info.ei_DataLength, 0u);
        EXPECT_EQ(info.ei_Data, nullptr);
        EXPECT_EQ(MaskTypeFor(Code(type)), 0u);
    }
}

}  // namespace
