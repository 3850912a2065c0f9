// Datatype descriptors: the files the build writes read back as their
// tables, and the datatypes library recognises data by them as the platform
// does: wildcards, case, priority, pattern.
#include <gtest/gtest.h>

#include <cstring>

#include "class/descriptor.h"
#include "standin/descriptors.h"
#include "tests/support/platform_test.h"

namespace {

using icns::Bytes;
using testing_support::PlatformTest;

void ExpectSame(const standin::Descriptor &read, const DataTypeHeader &table)
{
    EXPECT_EQ(read.name, table.dth_Name);
    EXPECT_EQ(read.baseName, table.dth_BaseName);
    EXPECT_EQ(read.pattern, table.dth_Pattern);
    EXPECT_EQ(read.mask, std::vector<WORD>(table.dth_Mask, table.dth_Mask + table.dth_MaskLen));
    EXPECT_EQ(read.groupID, table.dth_GroupID);
    EXPECT_EQ(read.id, table.dth_ID);
    EXPECT_EQ(read.flags, table.dth_Flags);
    EXPECT_EQ(read.priority, table.dth_Priority);
}

TEST(Descriptors, TheBuiltFilesReadBackAsTheirTables)
{
    standin::Descriptor icns;
    ASSERT_TRUE(standin::ReadDescriptor(std::string(EMBLEM_DESCRIPTORS_DIR) + "/icns", &icns));
    ExpectSame(icns, EmblemDescriptor);
    // The stand-in's PNG class's descriptor is built in: a directory of
    // the system's alone knows both.
    testing_support::TempDir system;
    system.Write("icns", standin::DescriptorFile(EmblemDescriptor));
    const std::vector<standin::Descriptor> known = standin::ReadDescriptors(system.Path(""));
    ASSERT_EQ(known.size(), 2u);
    ExpectSame(known[0].name == "png" ? known[0] : known[1], standin::PngDescriptor);
    EXPECT_EQ(icns.baseName, "emblem");
    EXPECT_EQ(icns.groupID, GID_PICTURE);
    EXPECT_EQ(icns.flags, DTF_BINARY | DTF_CASE);

    // Damaged files are no descriptors.
    const std::vector<UBYTE> good = standin::DescriptorFile(EmblemDescriptor);
    testing_support::TempDir dir;
    for (size_t keep : {size_t(0), size_t(11), size_t(40), good.size() - 1}) {
        SCOPED_TRACE(keep);
        standin::Descriptor d;
        EXPECT_FALSE(standin::ReadDescriptor(dir.Write("cut", Bytes(good.begin(), good.begin() + long(keep))), &d));
    }
}

TEST(Descriptors, MasksWildcardsCaseAndPatterns)
{
    const WORD mask[] = {'A', -1, 'c'};
    const DataTypeHeader header = {"t", "t", "#?.tst", mask, GID_PICTURE, 0, 3, 0, DTF_BINARY, 0};
    testing_support::TempDir dir;
    standin::Descriptor caseless, exact;
    ASSERT_TRUE(standin::ReadDescriptor(dir.Write("a", standin::DescriptorFile(header)), &caseless));
    DataTypeHeader withCase = header;
    withCase.dth_Flags = DTF_BINARY | DTF_CASE;
    ASSERT_TRUE(standin::ReadDescriptor(dir.Write("b", standin::DescriptorFile(withCase)), &exact));
    const struct {
        const char *bytes, *name;
        bool caseless, exact;
    } cases[] = {
        {"AxcZ", "f.tst", true, true},    {"a?c", "F.TST", true, false}, {"AZc", nullptr, true, true},
        {"AZC", "f.tst", true, false},    {"AZc", "f.txt", false, false}, {"Ab", "f.tst", false, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.bytes);
        const auto bytes = reinterpret_cast<const UBYTE *>(c.bytes);
        EXPECT_EQ(standin::Matches(caseless, bytes, LONG(std::strlen(c.bytes)), c.name), c.caseless);
        EXPECT_EQ(standin::Matches(exact, bytes, LONG(std::strlen(c.bytes)), c.name), c.exact);
    }
}

TEST(Descriptors, TriedByPriorityThenByMaskLength)
{
    const WORD two[] = {'i', 'c'}, four[] = {'i', 'c', 'n', 's'};
    testing_support::TempDir dir;
    dir.Write("short", standin::DescriptorFile({"short", "s", "#?", two, GID_PICTURE, 0, 2, 0, DTF_BINARY, 0}));
    dir.Write("long", standin::DescriptorFile({"long", "l", "#?", four, GID_PICTURE, 0, 4, 0, DTF_BINARY, 0}));
    dir.Write("first", standin::DescriptorFile({"first", "f", "#?", two, GID_PICTURE, 0, 2, 0, DTF_BINARY, 5}));
    dir.Write("notes.info", Bytes(20, 0));
    const std::vector<standin::Descriptor> order = standin::ReadDescriptors(dir.Path(""));
    // The stand-in's own PNG class among them, its mask of eight.
    ASSERT_EQ(order.size(), 4u);
    EXPECT_EQ(order[0].name, "first");
    EXPECT_EQ(order[1].name, "png");
    EXPECT_EQ(order[2].name, "long");
    EXPECT_EQ(order[3].name, "short");
}

class DescriptorBootTest : public PlatformTest {};

// The datatypes library knows what its descriptor directory holds, and the
// stand-in's own PNG class.
TEST_F(DescriptorBootTest, FilesAreRecognisedByTheDescriptorsOfTheDirectory)
{
    const std::string icon = Write("icon.icns", icns::Writer().Element("ics#", Bytes(64, 0)).Build());
    Object *o = program->IDataTypes->NewDTObject(icon.c_str(), TAG_DONE);
    ASSERT_NE(o, nullptr);
    program->IDataTypes->DisposeDTObject(o);

    testing_support::TempDir only;
    only.Write("png", standin::DescriptorFile(standin::PngDescriptor));
    standin::BootOptions options;
    options.descriptorsDirectory = only.Path("");
    Reboot(options);
    EXPECT_EQ(program->IDataTypes->NewDTObject(icon.c_str(), TAG_DONE), nullptr);
    EXPECT_EQ(program->IDOS->IoErr(), LONG(DTERROR_UNKNOWN_DATATYPE));
}

}  // namespace
