// The example program written in the platform's call shapes, run on the
// sample as a program on the platform runs: it reads its picture, saves a
// whole icon of it, leaves nothing behind, and makes the very file emblem
// create --from makes of the same picture.
#include <gtest/gtest.h>

#include "tests/support/command_runner.h"
#include "tests/support/written_icns.h"

namespace {

using testing_support::CommandTest;
using testing_support::ReadFileBytes;
using testing_support::ReadElements;

class OpenAndSaveTest : public CommandTest {
protected:
    testing_support::Outcome Example(const std::vector<std::string> &args)
    {
        return testing_support::RunProgram(EXAMPLE_PROGRAM, dir.Path(""), args);
    }
};

// Its own PNG element of the picture's size is the picture create --from
// is given, so that both writes start from the same pixels and the same
// PNG of them.
TEST_F(OpenAndSaveTest, SavesTheFileCreateFromMakesOfThePicture)
{
    const std::string sample = EMBLEM_SOURCE_DIR "/examples/sample.icns";
    const struct {
        const char *picture, *said, *pngType;
    } cases[] = {
        {"15", "picture 15 of 18, 128 x 128, from its it32 element", "ic07"},
        {"17", "picture 17 of 18, 512 x 512, from its ic09 element", "ic09"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.picture);
        const testing_support::Outcome saved = Example({sample, "saved.icns", c.picture});
        ASSERT_EQ(saved.status, 0) << saved.err;
        EXPECT_EQ(saved.err, "");
        EXPECT_NE(saved.out.find(c.said), std::string::npos) << saved.out;
        const icns::Bytes file = ReadFileBytes(dir.Path("saved.icns"));
        icns::Bytes png;
        for (const auto &element : ReadElements(file))
            if (element.type == c.pngType)
                png = element.payload;
        ASSERT_FALSE(png.empty()) << "no " << c.pngType;
        dir.Write("picture.png", png);
        const testing_support::Outcome created = Emblem({"create", "--from", "picture.png", "-o", "created.icns"});
        ASSERT_EQ(created.status, 0) << created.err;
        EXPECT_EQ(ReadFileBytes(dir.Path("created.icns")), file);
    }
}

// Saved with no picture named, as a viewer's Save As: the whole icon again,
// the file emblem create makes of the icns file itself (the deepest picture
// of each size, its three 16 x 12 pictures left out, which no element of
// the profile holds), whichever picture the program had open.
TEST_F(OpenAndSaveTest, ASaveAsWritesTheWholeIconAgain)
{
    const std::string sample = EMBLEM_SOURCE_DIR "/examples/sample.icns";
    const testing_support::Outcome created = Emblem({"create", sample, "-o", "created.icns"});
    ASSERT_EQ(created.status, 0) << created.err;
    for (const char *picture : {"0", "15", "17"}) {
        SCOPED_TRACE(picture);
        const testing_support::Outcome saved = Example({sample, "again.icns", picture, "WHOLE"});
        ASSERT_EQ(saved.status, 0) << saved.err;
        EXPECT_NE(saved.out.find("again.icns: saved again whole, 3 of its pictures left out"), std::string::npos)
            << saved.out;
        EXPECT_EQ(ReadFileBytes(dir.Path("again.icns")), ReadFileBytes(dir.Path("created.icns")));
    }
}

// A save that cannot open its file fails whole, saying so, with no file.
TEST_F(OpenAndSaveTest, AFailedSaveIsSaidAndLeavesNothing)
{
    const testing_support::Outcome failed =
        Example({EMBLEM_SOURCE_DIR "/examples/sample.icns", "missing/saved.icns", "15"});
    EXPECT_EQ(failed.status, 20);
    EXPECT_NE(failed.err.find("missing/saved.icns: not saved"), std::string::npos) << failed.err;
    EXPECT_EQ(failed.err.find("left behind"), std::string::npos) << failed.err;
}

}  // namespace
