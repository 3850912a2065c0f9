// The class's header seen by C, through the stand-in's C headers, agrees
// with the system's view of it in every value, record size and offset.
#include <gtest/gtest.h>

#include <cstddef>

#include "format/emblem_attributes.h"

extern "C" const unsigned long EmblemCView[];
extern "C" const unsigned long EmblemCViewCount;

namespace {

#define EMBLEM_VALUE(name) {#name, (unsigned long)(name)},
#define EMBLEM_SIZE(record) {"sizeof " #record, (unsigned long)sizeof(record)},
#define EMBLEM_OFFSET(record, field) {#record "." #field, (unsigned long)offsetof(record, field)},
const struct {
    const char *name;
    unsigned long value;
} SystemView[] = {
#include "tests/c_header/public_values.h"
};

TEST(CHeaderTest, CAndTheSystemSeeTheSameValuesAndRecords)
{
    ASSERT_EQ(EmblemCViewCount, sizeof SystemView / sizeof SystemView[0]);
    for (size_t i = 0; i < EmblemCViewCount; i++)
        EXPECT_EQ(EmblemCView[i], SystemView[i].value) << SystemView[i].name;
}

}  // namespace
