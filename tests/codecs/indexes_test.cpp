/*
 * Checks that ExpandNibbles turns each packed byte into two indexes in order, so that 0x1F gives
 * 1, then 15.
 */
#include <gtest/gtest.h>

#include "codecs/indexes.h"

namespace {

TEST(ExpandNibbles, TheHighNibbleIsTheLeftPixel)
{
    const UBYTE packed[] = {0x1F, 0xA0, 0x00, 0xFF};
    UBYTE indexes[8];
    ExpandNibbles(packed, sizeof packed, indexes);
    const UBYTE expected[8] = {1, 15, 10, 0, 0, 0, 15, 15};
    for (int i = 0; i < 8; i++)
        EXPECT_EQ(indexes[i], expected[i]) << i;
}

}  // namespace
