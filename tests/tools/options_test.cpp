// The command's options as users type them, choosing pictures, standard
// input, help, version and the manual page.
#include <gtest/gtest.h>

#include <filesystem>

#include "tests/support/command_runner.h"
#include "tests/support/json.h"

namespace {

using icns::Bytes;
using icns::Writer;
using testing_support::Outcome;
using testing_support::ReadFile;

// Pictures of every depth at two sizes, numbered as listed.
Bytes ManySizes()
{
    Bytes argb16(16 * 16 * 4, 0xFF), argb32(32 * 32 * 4, 0x80);
    return Writer()
        .Element("ics#", Bytes(64, 0x0F))                        // 0: 16, one-bit
        .Element("ics8", Bytes(256, 5))                          // 1: 16, indexed
        .Element("is32", icns::EncodeChannels(argb16, false))    // 2: 16, 32-bit
        .Element("ICN#", Bytes(256, 0xF0))                       // 3: 32, one-bit
        .Element("icl8", Bytes(1024, 9))                         // 4: 32, indexed
        .Element("ic11", icns::EncodePngFromArgb(32, 32, argb32))  // 5: 32, newer, after the classic
        .Build();
}

class OptionsTest : public testing_support::CommandTest {
protected:
    void SetUp() override { dir.Write("many.icns", ManySizes()); }

    // Which pictures a convert wrote into folder, as STEM-N.png names.
    std::vector<std::string> Written(const std::string &folder)
    {
        std::vector<std::string> names;
        for (const auto &entry : std::filesystem::directory_iterator(dir.Path(folder)))
            if (entry.path().extension() == ".png")
                names.push_back(entry.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }
};

TEST_F(OptionsTest, OptionsTakeEveryFormAndTheLastValueWins)
{
    struct {
        std::vector<std::string> args;
        std::string written;
    } cases[] = {
        {{"convert", "--picture=3", "-o", "a", "many.icns"}, "a"},
        {{"convert", "-p3", "--output", "b", "many.icns"}, "b"},
        {{"convert", "-p", "1", "-p", "3", "--output=c", "many.icns"}, "c"},
        {{"convert", "-p3", "-o", "x", "-o", "d", "--", "many.icns"}, "d"},
        {{"convert", "-j4", "--jobs", "0", "--jobs=1000", "-p", "3", "-oe", "many.icns"}, "e"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.args));
        Outcome run = Emblem(c.args);
        ASSERT_EQ(run.status, 0) << run.err;
        EXPECT_EQ(ReadPng(c.written).width, 32u) << "picture 3";
    }
    // After "--" a name that looks like an option is a file.
    dir.Write("-p", ManySizes());
    EXPECT_EQ(Emblem({"convert", "-o", "f", "--", "-p"}).status, 0);
    EXPECT_EQ(ReadPng("f").width, 16u);
}

TEST_F(OptionsTest, PicturesAreChosenBySizeOrAsTheLargest)
{
    struct {
        std::vector<std::string> options;
        std::vector<std::string> written;
    } cases[] = {
        {{}, {"many-0.png"}},
        {{"--size", "16"}, {"many-2.png"}},
        {{"--size=32x32"}, {"many-5.png"}},  // 32-bit before indexed and one-bit
        {{"--largest"}, {"many-5.png"}},
        {{"--all", "--size", "16"}, {"many-0.png", "many-1.png", "many-2.png"}},
    };
    int run = 0;
    for (const auto &c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.options));
        const std::string folder = "run" + std::to_string(run++);
        std::filesystem::create_directory(dir.Path(folder));
        std::vector<std::string> args = {"convert"};
        args.insert(args.end(), c.options.begin(), c.options.end());
        args.push_back("../many.icns");
        testing_support::Outcome outcome = testing_support::RunEmblem(dir.Path(folder), args);
        ASSERT_EQ(outcome.status, 0) << outcome.err;
        EXPECT_EQ(Written(folder), c.written);
    }
    Outcome none = Emblem({"convert", "--size", "48", "many.icns"});
    EXPECT_EQ(none.status, 1);
    EXPECT_EQ(none.err, "emblem: many.icns: no picture of 48 x 48 (error 2009)\n");
}

// The choice is made from the element kinds, not from what happens to
// load: a chosen picture that fails is reported as itself, and 8 bits come
// before 4 where the object's depth is 8 for both.
TEST_F(OptionsTest, TheChosenPictureIsTheOneReported)
{
    dir.Write("damaged.icns", Writer()
                                  .Element("it32", icns::EncodeChannels(Bytes(128 * 128 * 4, 0x40), true))
                                  .Element("ic10", Bytes{0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n', 0, 0})
                                  .Element("ic07", Bytes(30, 0))
                                  .Build());
    Outcome largest = Emblem({"convert", "--largest", "damaged.icns"});
    EXPECT_EQ(largest.status, 1);
    EXPECT_EQ(largest.err, "emblem: damaged.icns: picture 1: Invalid data (error 2008)\n") << "the ic10, not the it32";
    Outcome sized = Emblem({"convert", "--size", "128", "-o", "sized.png", "damaged.icns"});
    EXPECT_EQ(sized.status, 0) << "it32 comes first of the two 32-bit pictures of 128 x 128";
    EXPECT_EQ(ReadPng("sized.png").width, 128u);

    dir.Write("indexed.icns", Writer().Element("icl4", Bytes(512, 0x12)).Element("icl8", Bytes(1024, 5)).Element("ICN#", Bytes(256, 0)).Build());
    EXPECT_EQ(Emblem({"convert", "--size", "32", "-o", "eight.png", "indexed.icns"}).status, 0);
    EXPECT_EQ(ReadPng("eight.png").rgba, [&] {
        Emblem({"convert", "-p", "1", "-o", "-", "indexed.icns"});
        return testing_support::ReadPng(dir.Path(".stdout")).rgba;
    }());
}

TEST_F(OptionsTest, StandardInputIsAFileInMemoryEvenThroughAPipe)
{
    testing_support::RunOptions piped;
    piped.input = ReadFile(dir.Path("many.icns"));
    Outcome info = Emblem({"info", "--json", "-"}, piped);
    ASSERT_EQ(info.status, 0) << info.err;
    const json::Value report = json::Parse(info.out);
    EXPECT_EQ(report["file"].text, "-");
    EXPECT_EQ(report["pictures"].number, 6);
    EXPECT_EQ(report["items"][5]["type"].text, "ic11");

    Outcome convert = Emblem({"convert", "--all", "-o", "in", "-"}, piped);
    ASSERT_EQ(convert.status, 0) << convert.err;
    EXPECT_EQ(Written("in").size(), 6u);
    EXPECT_EQ(ReadPng("in/stdin-4.png").width, 32u);

    testing_support::RunOptions notIcns;
    notIcns.input = std::string("\x89PNG\r\n\x1a\n", 8) + std::string(100, 'x');
    EXPECT_EQ(Emblem({"convert", "-"}, notIcns).err, "emblem: -: object is not of required type (error 212)\n");
}

TEST_F(OptionsTest, InfoKeepsItsTableOnStandardOutputAndFailuresOnStandardError)
{
    dir.Write("mixed.icns", Writer().Element("ics#", Bytes(64, 0)).Element("icl8", Bytes(100, 0)).Build());
    Outcome run = Emblem({"info", "mixed.icns", "missing.icns"});
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err, "emblem: mixed.icns: picture 1: Invalid data (error 2008)\n"
                       "emblem: missing.icns: object not found (error 205)\n");
    EXPECT_NE(run.out.find("mixed.icns: 2 pictures"), std::string::npos);
    EXPECT_NE(run.out.find("ics#  one-bit     16 x 16          1  mask"), std::string::npos) << run.out;
    EXPECT_EQ(run.out.find("missing"), std::string::npos);
}

TEST_F(OptionsTest, FileNamesThatAreNoUtf8StillGiveJson)
{
    const std::string name = "caf\xC3\xA9-\xFF\xFE.icns";
    dir.Write(name, ManySizes());
    Outcome run = Emblem({"info", "--json", name});
    ASSERT_EQ(run.status, 0) << run.err;
    const json::Value report = json::Parse(run.out);
    EXPECT_EQ(report["file"].text, "caf\xC3\xA9-\xC3\xBF\xC3\xBE.icns") << "valid UTF-8 kept, other bytes as Latin-1";
    EXPECT_EQ(report["items"][0]["masking"].number, 1) << "the platform's number";
}

TEST_F(OptionsTest, HelpForEachCommandAndTheVersion)
{
    for (const std::vector<std::string> &args : {std::vector<std::string>{"--help"}, std::vector<std::string>{"help"}}) {
        Outcome run = Emblem(args);
        EXPECT_EQ(run.status, 0);
        for (const char *topic : {"info", "convert", "Exit status", "--version"})
            EXPECT_NE(run.out.find(topic), std::string::npos) << topic;
    }
    for (const std::vector<std::string> &args : {std::vector<std::string>{"help", "convert"},
                                                 std::vector<std::string>{"convert", "--help"},
                                                 std::vector<std::string>{"convert", "-h", "ignored.icns"}}) {
        Outcome run = Emblem(args);
        EXPECT_EQ(run.status, 0) << ::testing::PrintToString(args);
        for (const char *topic : {"--picture", "--size", "--largest", "--all", "--output", "--jobs", "picture 0",
                                  "standard output", "symbolic"})
            EXPECT_NE(run.out.find(topic), std::string::npos) << topic;
    }
    Outcome info = Emblem({"help", "info"});
    EXPECT_EQ(info.status, 0);
    EXPECT_NE(info.out.find("--json"), std::string::npos);
    EXPECT_EQ(Emblem({"info", "--help"}).out, info.out);
}

// cmake --install puts the command, its library and emblem(1) under the
// prefix, and the command installed there runs.
TEST_F(OptionsTest, InstallingGivesTheCommandItsLibraryAndTheManualPage)
{
    const std::string prefix = dir.Path("prefix");
    const std::string install = std::string(CMAKE_COMMAND) + " --install " + EMBLEM_BUILD_DIR + " --prefix " + prefix +
                                " > " + dir.Path("install.log") + " 2>&1";
    ASSERT_EQ(std::system(install.c_str()), 0) << ReadFile(dir.Path("install.log"));
    // Compressed, as installed manual pages are.
    const std::string unpack = "gzip -dc " + prefix + "/share/man/man1/emblem.1.gz > " + dir.Path("emblem.1");
    ASSERT_EQ(std::system(unpack.c_str()), 0);
    const std::string manual = ReadFile(dir.Path("emblem.1"));
    EXPECT_EQ(manual.rfind(".TH EMBLEM 1", 0), 0u);
    EXPECT_NE(manual.find("\\-\\-largest"), std::string::npos);
    const std::string version = testing_support::ShellCommand(prefix + "/bin/emblem") + " --version > " + dir.Path("version") + " 2>&1";
    ASSERT_EQ(std::system(version.c_str()), 0) << ReadFile(dir.Path("version"));
    EXPECT_EQ(ReadFile(dir.Path("version")), "emblem 52.3\nemblem.datatype 52.3 (26.7.2008)\n");
    // The platform's layout: classes in Classes/DataTypes/, descriptors in
    // DataTypes/, which the installed command's datatypes library reads.
    EXPECT_TRUE(std::filesystem::exists(prefix + "/lib/emblem/Classes/DataTypes/emblem.datatype"));
    EXPECT_TRUE(std::filesystem::exists(prefix + "/lib/emblem/DataTypes/icns"));
    const std::string piped = testing_support::ShellCommand(prefix + "/bin/emblem") + " info --json - < " +
                              dir.Path("many.icns") + " > " + dir.Path("piped") + " 2>&1";
    ASSERT_EQ(std::system(piped.c_str()), 0) << ReadFile(dir.Path("piped"));
    EXPECT_NE(ReadFile(dir.Path("piped")).find("\"pictures\": 6"), std::string::npos);
}

}  // namespace
