// The command's options as users type them, choosing pictures, standard
// input, help, version and the manual page.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <sstream>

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
    // Each buffer holds four bytes a pixel, every byte the same: 16 * 16 * 4 = 1024 bytes of 0xFF,
    // and 32 * 32 * 4 = 4096 of 0x80.
    Bytes argb16(16 * 16 * 4, 0xFF), argb32(32 * 32 * 4, 0x80);
    // The order of these calls fixes the picture numbers that the tests below write out as -p 3,
    // many-5.png or stdin-4.png, so a new element belongs at the end, and even there it changes
    // the counts of 6. The lengths follow from the types: ics# is 16 * 16 / 8 = 32 bytes of image
    // and as many of mask, 64 in all; ICN# is 128 + 128 = 256; the 8-bit kinds take one byte a
    // pixel.
    return Writer()
        .Element("ics#", Bytes(64, 0x0F))                        // 0: 16, one-bit
        .Element("ics8", Bytes(256, 5))                          // 1: 16, indexed
        .Element("is32", icns::EncodeChannels(argb16, false))    // 2: 16, 32-bit
        .Element("ICN#", Bytes(256, 0xF0))                       // 3: 32, one-bit
        .Element("icl8", Bytes(1024, 9))                         // 4: 32, indexed
        .Element("ic11", icns::EncodePngFromArgb(32, 32, argb32))  // 5: 32, newer, after the classic
        .Build();
}

// gtest builds a new fixture and runs SetUp for each TEST_F, so many.icns is there at the start of
// every test. Whatever else a test reads it has to write or copy into dir itself.
class OptionsTest : public testing_support::CommandTest {
protected:
    void SetUp() override { dir.Write("many.icns", ManySizes()); }

    // Which pictures a convert wrote into folder, as STEM-N.png names.
    std::vector<std::string> Written(const std::string &folder)
    {
        std::vector<std::string> names;
        // Looks at the folder itself, not below it, and passes over files that are not .png. A
        // folder that does not exist makes the iterator throw, which gtest reports as a failure of
        // the test.
        for (const auto &entry : std::filesystem::directory_iterator(dir.Path(folder)))
            if (entry.path().extension() == ".png")
                names.push_back(entry.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }
};

TEST_F(OptionsTest, OptionsTakeEveryFormAndTheLastValueWins)
{
    // Each row ends up choosing picture 3, which is 32 wide, and names the file it should land in.
    // In the third row -p 1 comes first, and picture 1 is 16 wide, so a width of 32 shows that the
    // later -p won. In the fourth row, finding the picture in d and not x shows the same for -o.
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
        // ASSERT and not EXPECT, since the next line reads a file that a failed run may not have
        // written.
        ASSERT_EQ(run.status, 0) << run.err;
        EXPECT_EQ(ReadPng(c.written).width, 32u) << "picture 3";
    }
    // After "--" a name that looks like an option is a file.
    dir.Write("-p", ManySizes());
    // Without "--" this -p would be the option and would want a number after it. No picture is
    // chosen here, so the default applies, and the 32 pixels below can come from picture 3, 4 or
    // 5.
    EXPECT_EQ(Emblem({"convert", "-o", "f", "--", "-p"}).status, 0);
    EXPECT_EQ(ReadPng("f").width, 32u) << "the largest, by default";
}

TEST_F(OptionsTest, PicturesAreChosenBySizeOrAsTheLargest)
{
    // Each row gives the options and the exact set of files they should leave. --size goes by
    // pixels: picture 5 is 16 x 16 at @2x, thus 32 pixels wide, so it answers to 32x32 and is not
    // among the three that --all --size 16 writes.
    struct {
        std::vector<std::string> options;
        std::vector<std::string> written;
    } cases[] = {
        {{"-p", "0"}, {"many-0.png"}},
        {{}, {"many-5.png"}},  // the largest by default
        {{"--size", "16"}, {"many-2.png"}},
        {{"--size=32x32"}, {"many-5.png"}},  // 32-bit before indexed and one-bit
        {{"--largest"}, {"many-5.png"}},
        {{"--all", "--size", "16"}, {"many-0.png", "many-1.png", "many-2.png"}},
    };
    int run = 0;
    for (const auto &c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.options));
        // A folder for each row, so that Written sees the files of that row and none left by an
        // earlier one.
        const std::string folder = "run" + std::to_string(run++);
        std::filesystem::create_directory(dir.Path(folder));
        // --numbered puts the picture number in the name, so the names alone tell which pictures
        // were chosen.
        std::vector<std::string> args = {"convert", "--numbered"};
        args.insert(args.end(), c.options.begin(), c.options.end());
        // The command runs inside the row's folder, one level below many.icns. With no -o the
        // pictures go to the working directory and not beside the input, and the ../ does not show
        // in their names.
        args.push_back("../many.icns");
        testing_support::Outcome outcome = testing_support::RunEmblem(dir.Path(folder), args);
        ASSERT_EQ(outcome.status, 0) << outcome.err;
        EXPECT_EQ(Written(folder), c.written);
    }
    ASSERT_EQ(Emblem({"convert", "--type", "icl8", "-o", "typed.png", "many.icns"}).status, 0);
    EXPECT_EQ(ReadPng("typed.png").width, 32u);
    // it32 is a type the command knows but this file lacks, so the run ends with 1 and not with
    // the 2 of a usage error. The message lists the types the file does hold in byte order, not in
    // file order, which is why ICN# leads.
    const Outcome untyped = Emblem({"convert", "--type", "it32", "many.icns"});
    EXPECT_EQ(untyped.status, 1);
    EXPECT_NE(untyped.err.find("no picture of type it32 (error 2009)\nemblem: many.icns: it holds ICN#, ic11, icl8, ics#, ics8, is32"), std::string::npos)
        << untyped.err;
    // However many types a file holds, each line fits 80 columns.
    Writer every;
    // Twelve types of four letters with ", " between them take 12 * 4 + 11 * 2 = 70 columns, and
    // "emblem: every.icns: it holds " takes 29 more. On one line that would be 99, so the list has
    // to be broken to pass.
    for (const char *type : {"ICN#", "icl4", "icl8", "ics#", "ics4", "ics8", "ich#", "ich4", "ich8", "icm#", "icm4", "icm8"})
        every.Element(type, Bytes(4, 0));
    dir.Write("every.icns", every.Build());
    const std::string listed = Emblem({"convert", "--type", "ic10", "every.icns"}).err;
    for (size_t at = 0, end; at < listed.size(); at = end + 1) {
        end = listed.find('\n', at);
        EXPECT_LE(end - at, 80u) << listed.substr(at, end - at);
    }
    // Picture 2 is an is32 of 16 x 16 and would satisfy both options, so the 2 comes from giving
    // them together and not from finding nothing.
    EXPECT_EQ(Emblem({"convert", "--type", "is32", "--size", "16", "many.icns"}).status, 2);
    // The six pictures come down to three sizes in the hint: 0 to 2 share 16, 3 and 4 share 32,
    // and 5 is 16@2x. They are written as --size takes them.
    Outcome none = Emblem({"convert", "--size", "48", "many.icns"});
    EXPECT_EQ(none.status, 1);
    EXPECT_EQ(none.err, "emblem: many.icns: no picture of 48 x 48 (error 2009)\nemblem: many.icns: it holds --size 16, 32, 16@2x\n");
}

// The choice is made from the element kinds, not from what happens to
// load: a chosen picture that fails is reported as itself, and 8 bits come
// before 4 where the object's depth is 8 for both.
TEST_F(OptionsTest, TheChosenPictureIsTheOneReported)
{
    // Picture 0 is a sound it32 of 128 x 128. Picture 1 is an ic10, 1024 x 1024 by its type, with
    // a PNG signature and two bytes after it. Picture 2 is an ic07, 128 x 128 by its type, holding
    // 30 zero bytes that are no image.
    dir.Write("damaged.icns", Writer()
                                  .Element("it32", icns::EncodeChannels(Bytes(128 * 128 * 4, 0x40), true))
                                  .Element("ic10", Bytes{0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n', 0, 0})
                                  .Element("ic07", Bytes(30, 0))
                                  .Build());
    // The ic10 is the largest by type, so it is chosen and its failure reported. Falling back to
    // the it32 would give status 0 and hide the damage.
    Outcome largest = Emblem({"convert", "--largest", "damaged.icns"});
    EXPECT_EQ(largest.status, 1);
    EXPECT_EQ(largest.err, "emblem: damaged.icns: picture 1: Invalid data (error 2008)\n") << "the ic10, not the it32";
    // Pictures 0 and 2 are both 128 x 128, and the ic07 cannot be decoded, so success here means
    // the it32 was taken.
    Outcome sized = Emblem({"convert", "--size", "128", "-o", "sized.png", "damaged.icns"});
    EXPECT_EQ(sized.status, 0) << "it32 comes first of the two 32-bit pictures of 128 x 128";
    EXPECT_EQ(ReadPng("sized.png").width, 128u);

    // icl4 stands first, so taking the first match in file order would give the wrong picture. The
    // contents differ too: 0x12 makes pixels alternate between entries 1 and 2, while the icl8 is
    // entry 5 throughout.
    dir.Write("indexed.icns", Writer().Element("icl4", Bytes(512, 0x12)).Element("icl8", Bytes(1024, 5)).Element("ICN#", Bytes(256, 0)).Build());
    EXPECT_EQ(Emblem({"convert", "--size", "32", "-o", "eight.png", "indexed.icns"}).status, 0);
    // The size alone cannot tell the two indexed pictures apart, as both are 32 x 32. The pixels
    // are therefore compared with those of picture 1, the icl8, written to standard output, which
    // the runner leaves in .stdout.
    EXPECT_EQ(ReadPng("eight.png").rgba, [&] {
        Emblem({"convert", "-p", "1", "-o", "-", "indexed.icns"});
        return testing_support::ReadPng(dir.Path(".stdout")).rgba;
    }());
}

TEST_F(OptionsTest, StandardInputIsAFileInMemoryEvenThroughAPipe)
{
    testing_support::RunOptions piped;
    // The whole file goes in as the command's standard input. A pipe cannot be sought in, so the
    // data has to be taken in order, as it arrives.
    piped.input = ReadFile(dir.Path("many.icns"));
    Outcome info = Emblem({"info", "--json", "-"}, piped);
    ASSERT_EQ(info.status, 0) << info.err;
    const json::Value report = json::Parse(info.out);
    // JSON gives the name as it was typed, while an error message says "standard input" and a
    // written picture takes the stem stdin, as the checks below show.
    EXPECT_EQ(report["file"].text, "-");
    EXPECT_EQ(report["pictures"].number, 6);
    EXPECT_EQ(report["items"][5]["type"].text, "ic11");

    Outcome convert = Emblem({"convert", "--numbered", "--all", "-o", "in", "-"}, piped);
    ASSERT_EQ(convert.status, 0) << convert.err;
    EXPECT_EQ(Written("in").size(), 6u);
    // Picture 4 is the icl8, 32 wide.
    EXPECT_EQ(ReadPng("in/stdin-4.png").width, 32u);

    testing_support::RunOptions notIcns;
    // The length 8 takes the signature without the closing zero of the literal. A hundred bytes
    // follow, so the input is turned down for what it starts with and not for being shorter than a
    // header.
    notIcns.input = std::string("\x89PNG\r\n\x1a\n", 8) + std::string(100, 'x');
    EXPECT_EQ(Emblem({"convert", "-"}, notIcns).err, "emblem: standard input: not an icns file (error 2000)\n");

    // A FIFO, /dev/stdin or <(...) given as FILE is read as a stream too.
    ASSERT_EQ(mkfifo(dir.Path("fifo.icns").c_str(), 0600), 0);
    // Used inside parentheses below, so that cd takes effect in a subshell on the reading side of
    // the pipe.
    const std::string emblem = "cd " + dir.Path("") + " && " + testing_support::ShellCommand(EMBLEM_COMMAND);
    // Opening a FIFO blocks until the other end is opened too, so the reader goes to the
    // background before cat writes. Without wait the shell could end while fifo.out is still being
    // filled.
    const std::string fifo = "cd " + dir.Path("") + " && { " + testing_support::ShellCommand(EMBLEM_COMMAND) +
                             " info --json fifo.icns > fifo.out & cat many.icns > fifo.icns; wait; }";
    ASSERT_EQ(std::system(fifo.c_str()), 0);
    // A bare wait returns 0 whatever the background command returned, so this output, and not the
    // status above, shows that the FIFO was read.
    EXPECT_NE(ReadFile(dir.Path("fifo.out")).find("\"pictures\": 6"), std::string::npos) << ReadFile(dir.Path("fifo.out"));
    const std::string devStdin = "cat " + dir.Path("many.icns") + " | (" + emblem + " convert -p 5 -o stdin.png /dev/stdin)";
    ASSERT_EQ(std::system(devStdin.c_str()), 0);
    EXPECT_EQ(ReadPng("stdin.png").width, 32u);
}

TEST_F(OptionsTest, InfoKeepsItsTableOnStandardOutputAndFailuresOnStandardError)
{
    // A 32 x 32 icl8 needs 1024 bytes and gets 100. It still counts as a picture, hence "2
    // pictures" below, but fails to load as picture 1.
    dir.Write("mixed.icns", Writer().Element("ics#", Bytes(64, 0)).Element("icl8", Bytes(100, 0)).Build());
    // Neither the damaged picture nor the missing file stops the run: both failures are reported,
    // in order, and the status is 1 at the end.
    Outcome run = Emblem({"info", "mixed.icns", "missing.icns"});
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err, "emblem: mixed.icns: picture 1: Invalid data (error 2008)\n"
                       "emblem: missing.icns: No such file or directory (error 205)\n");
    EXPECT_NE(run.out.find("mixed.icns: 2 pictures"), std::string::npos);
    // The whole row with its spacing is compared, so changing a column's width in the table means
    // changing this text and the other rows quoted in this file.
    EXPECT_NE(run.out.find("ics#  one-bit     16 x 16            1  mask           64  plain"), std::string::npos) << run.out;
    EXPECT_EQ(run.out.find("missing"), std::string::npos);
}

// The table fits an 80-column terminal on every real file the tests have;
// -v adds the colours and bits, and then lists every element in order with
// its offset and length, what the class makes of each beside it.
TEST_F(OptionsTest, InfoFitsEightyColumnsAndVerboseListsEveryElement)
{
    // Under names of their own, as a file's heading is as long as its name.
    std::vector<std::string> args = {"info"};
    std::filesystem::copy_file(EMBLEM_SOURCE_DIR "/examples/sample.icns", dir.Path("sample.icns"));
    args.push_back("sample.icns");
    for (const auto &entry : std::filesystem::directory_iterator(PEER_FIXTURES))
        if (entry.path().extension() == ".icns") {
            std::filesystem::copy_file(entry.path(), dir.Path(entry.path().filename().string()));
            args.push_back(entry.path().filename().string());
        }
    // One run takes all the files, and the status of 0 asked for next means that each fixture has
    // to load without a failure. A damaged .icns put among them would break this test.
    const Outcome table = Emblem(args);
    ASSERT_EQ(table.status, 0) << table.err;
    std::istringstream lines(table.out);
    size_t count = 0;
    for (std::string line; std::getline(lines, line); count++)
        EXPECT_LE(line.size(), 80u) << line;
    // Keeps the width check from passing on a table that is empty or nearly so.
    EXPECT_GT(count, 40u);

    // Built as a file of its own, then nested below without its first 8 bytes. A file header has
    // the same shape as an element header, four bytes of type and four of length, and the
    // enclosing Element writes that one anew.
    const Bytes dark = Writer().Element("ics#", Bytes(64, 0)).Build();
    dir.Write("all.icns", Writer()
                              .Element("TOC ", Bytes(8, 0))
                              .Element("icnV", Bytes(4, 0))
                              .Element("is32", icns::EncodeChannels(Bytes(16 * 16 * 4, 9), false))
                              .Element("s8mk", Bytes(256, 0xFF))
                              .Element("s8mk", Bytes(256, 0x80))
                              .Element("\xFD\xD9\x2F\xA8", Bytes(dark.begin() + 8, dark.end()))
                              .Element("zzzz", Bytes(3, 0))
                              .Build());
    const Outcome verbose = Emblem({"info", "-v", "all.icns"});
    ASSERT_EQ(verbose.status, 0) << verbose.err;
    // The 12 bytes are run-length packing at work: 256 equal values in a channel take two runs, as
    // one run covers at most 130, and a run is two bytes, so 3 * 2 * 2 = 12.
    EXPECT_NE(verbose.out.find("  picture  type  format      size           depth  masking  colors  bits     bytes  family\n"
                               "        0  is32  run-length  16 x 16           32  alpha         0    32        12  plain\n"),
              std::string::npos) << verbose.out;
    EXPECT_NE(verbose.out.find("  elements: 8\n"
                               "      offset  type      length  what\n"
                               "           8  TOC           16  table of contents\n"
                               "          24  icnV          12  not read\n"
                               "          36  is32          20  picture 0\n"
                               "          56  s8mk         264  mask\n"
                               "         320  s8mk         264  mask, not used\n"
                               "         584  ?\?/?          80  dark family\n"
                               "         592    ics#          72  picture 1\n"
                               "         664  zzzz          11  not read\n"),
              std::string::npos) << verbose.out;
}

// emblem(1) is roff that man fills: at 72 and 80 columns no line is wider,
// and every example, pasted without its prompt, runs.
TEST_F(OptionsTest, TheManualFitsItsWidthAndItsExamplesRun)
{
    const std::string page = std::string(EMBLEM_BUILD_DIR) + "/emblem.1";
    // man is preferred, and groff alone will do. The test is skipped when neither is found, so a
    // pass needs one of them on the machine.
    const bool man = std::system("command -v man > /dev/null 2>&1") == 0;
    if (!man && std::system("command -v groff > /dev/null 2>&1") != 0)
        GTEST_SKIP() << "neither man (man-db) nor groff (groff-base) is installed";
    const std::string manual = ReadFile(page);
    EXPECT_EQ(manual.find(".nf\n.SH"), std::string::npos);
    for (int width : {72, 80}) {
        SCOPED_TRACE(width);
        // man takes the width from MANWIDTH. groff is given a line length two less, and -P-cbou
        // has its terminal driver leave out colours, bold, overstriking and underlining, so that
        // no control characters are counted as text.
        const std::string render = (man ? "MANWIDTH=" + std::to_string(width) + " man -l " + page
                                        : "groff -man -Tutf8 -P-cbou -rLL=" + std::to_string(width - 2) + "n " + page) +
                                   " > " + dir.Path("rendered") + " 2>/dev/null";
        ASSERT_EQ(std::system(render.c_str()), 0);
        std::istringstream lines(ReadFile(dir.Path("rendered")));
        size_t count = 0;
        for (std::string line; std::getline(lines, line); count++) {
            // Counts characters and not bytes, by leaving out UTF-8 continuation bytes, those of
            // the form 10xxxxxx. For C3 A9, one accented letter, C3 & C0 is C0 and counts, while
            // A9 & C0 is 80 and does not.
            size_t characters = 0;
            for (unsigned char c : line)
                characters += (c & 0xC0) != 0x80;
            EXPECT_LE(characters, size_t(width)) << line;
        }
        // An empty or cut-off rendering has no line that is too wide, so the number of lines is
        // checked as well.
        EXPECT_GT(count, 150u);
    }

    // Each example's command, run where the files it names are.
    std::filesystem::copy_file(EMBLEM_SOURCE_DIR "/examples/sample.icns", dir.Path("App.icns"));
    for (const char *folder : {"first", "second"}) {
        std::filesystem::create_directory(dir.Path(folder));
        std::filesystem::copy_file(EMBLEM_SOURCE_DIR "/examples/sample.icns", dir.Path(std::string(folder) + "/AppIcon.icns"));
    }
    // Puts a PNG named icon.png beside App.icns before the script runs.
    ASSERT_EQ(Emblem({"convert", "-o", "icon.png", "App.icns"}).status, 0);
    // set -e ends the script at the first example that fails. The shell function lets the examples
    // say plain emblem, as the manual does, and still run the command under test; the quoted "$@"
    // keeps arguments with spaces whole.
    std::string script = "set -e; emblem() { " + testing_support::ShellCommand(EMBLEM_COMMAND) + " \"$@\"; }\n";
    size_t examples = 0;
    // An example is a line that starts with "$ ". at stands on the newline before it, so the
    // command starts at at + 3 and runs to the next newline: in "\n$ ab\n" with at = 0 that
    // newline is at 5, and 5 - 0 - 3 = 2 characters are taken.
    for (size_t at = manual.find("\n$ "); at != std::string::npos; at = manual.find("\n$ ", at + 1), examples++) {
        const std::string escaped = manual.substr(at + 3, manual.find('\n', at + 1) - at - 3);
        std::string command;  // roff's \- a plain minus again
        // Drops a backslash only when a minus follows, so \-\-size becomes --size and other
        // backslashes stay.
        for (size_t i = 0; i < escaped.size(); i++)
            if (!(escaped[i] == '\\' && i + 1 < escaped.size() && escaped[i + 1] == '-'))
                command += escaped[i];
        // Each command is announced on standard error before it runs, so the last "== " line in
        // examples.err names the one that failed.
        script += "echo '== " + command + "' >&2; " + command + " > /dev/null\n";
    }
    // Shows that the search above found the examples at all. Adding an example to the manual or
    // taking one out means changing this number.
    EXPECT_EQ(examples, 9u);
    dir.Write("examples.sh", Bytes(script.begin(), script.end()));
    const std::string run = "cd " + dir.Path("") + " && bash examples.sh 2> " + dir.Path("examples.err");
    EXPECT_EQ(std::system(run.c_str()), 0) << ReadFile(dir.Path("examples.err"));
}

TEST_F(OptionsTest, FileNamesThatAreNoUtf8StillGiveJson)
{
    // C3 A9 is a valid UTF-8 pair, while FF and FE can never occur in UTF-8.
    const std::string name = "caf\xC3\xA9-\xFF\xFE.icns";
    dir.Write(name, ManySizes());
    Outcome run = Emblem({"info", "--json", name});
    ASSERT_EQ(run.status, 0) << run.err;
    const json::Value report = json::Parse(run.out);
    // A Latin-1 byte has the code point of its own value, so FF becomes U+00FF, which is C3 BF in
    // UTF-8, and FE becomes C3 BE. The two bytes of the accented letter are not converted a second
    // time.
    EXPECT_EQ(report["file"].text, "caf\xC3\xA9-\xC3\xBF\xC3\xBE.icns") << "valid UTF-8 kept, other bytes as Latin-1";
    EXPECT_EQ(report["items"][0]["masking"].number, 1) << "the platform's number";
}

TEST_F(OptionsTest, HelpForEachCommandAndTheVersion)
{
    // The vector type is spelled out in each entry because a range-for cannot deduce a type from
    // nested braces.
    for (const std::vector<std::string> &args : {std::vector<std::string>{"--help"}, std::vector<std::string>{"help"}}) {
        Outcome run = Emblem(args);
        EXPECT_EQ(run.status, 0);
        for (const char *topic : {"info", "convert", "Exit status", "--version"})
            EXPECT_NE(run.out.find(topic), std::string::npos) << topic;
    }
    // ignored.icns does not exist in dir, so the status of 0 in the last row shows that -h is
    // acted on before any file is opened.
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
    const Outcome version = Emblem({"--version"});
    EXPECT_EQ(version.status, 0);
    // rfind with position 0 can match only at the very start, so this asks whether the output
    // begins with "emblem ".
    EXPECT_EQ(version.out.rfind("emblem ", 0), 0u) << version.out;
    for (const char *asked : {"-V", "version"})
        EXPECT_EQ(Emblem({asked}).out, version.out) << asked;
}

// cmake --install puts the command, its library and emblem(1) under the
// prefix, and the command installed there runs.
TEST_F(OptionsTest, InstallingGivesTheCommandItsLibraryAndTheManualPageWhereverItMoves)
{
    const std::string prefix = dir.Path("prefix");
    // Installs from the finished build tree into a prefix inside dir, so the system's own folders
    // stay untouched. Both output streams go to the log, which is shown if the install fails.
    const std::string install = std::string(CMAKE_COMMAND) + " --install " + EMBLEM_BUILD_DIR + " --prefix " + prefix +
                                " > " + dir.Path("install.log") + " 2>&1";
    ASSERT_EQ(std::system(install.c_str()), 0) << ReadFile(dir.Path("install.log"));
    // Compressed, as installed manual pages are.
    const std::string unpack = "gzip -dc " + prefix + "/share/man/man1/emblem.1.gz > " + dir.Path("emblem.1");
    ASSERT_EQ(std::system(unpack.c_str()), 0);
    const std::string manual = ReadFile(dir.Path("emblem.1"));
    EXPECT_EQ(manual.rfind(".TH EMBLEM 1", 0), 0u);
    // Looked for as roff spells it, a backslash before each minus, since this is the page's source
    // and not its rendering.
    EXPECT_NE(manual.find("\\-\\-largest"), std::string::npos);
    for (const char *section : {".SH NAME", ".SH SYNOPSIS", ".SH DESCRIPTION", ".SH OPTIONS", ".SH EXIT STATUS",
                                ".SH EXAMPLES", ".SH SEE ALSO"})
        EXPECT_NE(manual.find(section), std::string::npos) << section;
    EXPECT_EQ(manual.find("usage:"), std::string::npos) << "the synopsis is no usage message";
    const std::string version = testing_support::ShellCommand(prefix + "/bin/emblem") + " --version > " + dir.Path("version") + " 2>&1";
    ASSERT_EQ(std::system(version.c_str()), 0) << ReadFile(dir.Path("version"));
    // The text is compared whole, so a new version number of the command or the class has to be
    // entered here too.
    EXPECT_EQ(ReadFile(dir.Path("version")), "emblem 52.3\nemblem.datatype 52.3 (26.7.2008)\n");
    // The platform's layout: classes in Classes/DataTypes/, descriptors in
    // DataTypes/, which the installed command's datatypes library reads.
    EXPECT_TRUE(std::filesystem::exists(prefix + "/lib/emblem/Classes/DataTypes/emblem.datatype"));
    EXPECT_TRUE(std::filesystem::exists(prefix + "/lib/emblem/DataTypes/icns"));
    // The system's descriptor alone: the folder copied to a machine
    // replaces none of the platform's own.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(prefix + "/lib/emblem/DataTypes"),
                            std::filesystem::directory_iterator()),
              1);
    // Shell completion: bash's offers the verbs and --size's values.
    // zsh's where that prefix's zsh looks: site-functions under /usr/local,
    // vendor-completions under /usr, as a package installs it.
    EXPECT_TRUE(std::filesystem::exists(prefix + "/share/zsh/site-functions/_emblem"));
    // DESTDIR is put in front of every installed path, so /usr/share lands in staged/usr/share and
    // the real /usr is not written to. The build tree is the one installed above under another
    // prefix, so the zsh folder has to be chosen at install time.
    const std::string packaged = "DESTDIR=" + dir.Path("staged") + " " + CMAKE_COMMAND + " --install " + EMBLEM_BUILD_DIR +
                                 " --prefix /usr > " + dir.Path("staged.log") + " 2>&1";
    ASSERT_EQ(std::system(packaged.c_str()), 0) << ReadFile(dir.Path("staged.log"));
    EXPECT_TRUE(std::filesystem::exists(dir.Path("staged/usr/share/zsh/vendor-completions/_emblem")));
    EXPECT_FALSE(std::filesystem::exists(dir.Path("staged/usr/share/zsh/site-functions")));
    // bash fills COMP_WORDS and COMP_CWORD itself when Tab is pressed; here they are set by hand,
    // _emblem is called, and its answers are read from COMPREPLY. COMP_CWORD is the index of the
    // word being completed, counted from 0 for emblem, so 3 is the "5" after --size.
    const std::string complete = "bash -c 'source " + prefix + "/share/bash-completion/completions/emblem; " +
                                 "COMP_WORDS=(emblem co); COMP_CWORD=1; _emblem; echo ${COMPREPLY[@]}; " +
                                 "COMP_WORDS=(emblem convert --size 5); COMP_CWORD=3; _emblem; echo ${COMPREPLY[@]}' > " +
                                 dir.Path("completed") + " 2>&1";
    EXPECT_EQ(std::system(complete.c_str()), 0);
    EXPECT_EQ(ReadFile(dir.Path("completed")), "convert\n512 512@2x\n");
    // A name with spaces is one word; create's -o offers icns files.
    std::filesystem::create_directories(dir.Path("offered/My Icons.iconset"));
    // Empty files do, since completion goes by name. notes.txt is there to be left out of both
    // answers.
    for (const char *name : {"offered/My Logo.png", "offered/Old.icns", "offered/notes.txt"})
        dir.Write(name, Bytes{});
    // printf repeats its format for each answer, so the brackets show where one ends and the next
    // begins; echo would make "My Logo.png" look like two. The cd matters because names are
    // completed from the working directory.
    const std::string offered = "cd " + dir.Path("offered") + " && bash -c 'source " + prefix +
                                "/share/bash-completion/completions/emblem; COMP_WORDS=(emblem create My); COMP_CWORD=2; " +
                                "_emblem; printf \"[%s]\" \"${COMPREPLY[@]}\"; echo; COMP_WORDS=(emblem create -o \"\"); " +
                                "COMP_CWORD=3; _emblem; printf \"[%s]\" \"${COMPREPLY[@]}\"' > " + dir.Path("offered.out") + " 2>&1";
    EXPECT_EQ(std::system(offered.c_str()), 0);
    // "My" brings up the picture and the iconset folder but neither Old.icns nor notes.txt. After
    // -o the picture goes too, and the .icns file and the iconset folder are left.
    EXPECT_EQ(ReadFile(dir.Path("offered.out")), "[My Logo.png][My Icons.iconset]\n[My Icons.iconset][Old.icns]");
    const std::string piped = testing_support::ShellCommand(prefix + "/bin/emblem") + " info --json - < " +
                              dir.Path("many.icns") + " > " + dir.Path("piped") + " 2>&1";
    ASSERT_EQ(std::system(piped.c_str()), 0) << ReadFile(dir.Path("piped"));
    EXPECT_NE(ReadFile(dir.Path("piped")).find("\"pictures\": 6"), std::string::npos);

    // Moved away from its prefix, the command says where it looked and
    // takes the class from where EMBLEM_HOME names; through a link it
    // finds the class beside the file the link leads to.
    std::filesystem::create_directory(dir.Path("elsewhere"));
    // A real copy, so the command's own location changes and the class is no longer where it
    // looks. The link made further down keeps leading back to the prefix.
    std::filesystem::copy_file(prefix + "/bin/emblem", dir.Path("elsewhere/emblem"));
    const std::string moved = testing_support::ShellCommand(dir.Path("elsewhere/emblem")) + " info " + dir.Path("many.icns");
    EXPECT_NE(std::system((moved + " > " + dir.Path("lost") + " 2>&1").c_str()), 0);
    // The place searched is worked out from the folder the command is in, here elsewhere, and the
    // message gives it as a full path.
    EXPECT_NE(ReadFile(dir.Path("lost")).find("looked for\n  " + dir.Path("elsewhere/libs/datatypes/emblem.datatype")),
              std::string::npos)
        << ReadFile(dir.Path("lost"));
    EXPECT_NE(ReadFile(dir.Path("lost")).find("EMBLEM_HOME"), std::string::npos);
    // The assignment stands in front of the command, so it holds for this one run and the linked
    // run below has to do without it.
    const std::string home = "EMBLEM_HOME=" + prefix + "/lib/emblem " + moved + " > " + dir.Path("found") + " 2>&1";
    EXPECT_EQ(std::system(home.c_str()), 0) << ReadFile(dir.Path("found"));
    std::filesystem::create_symlink(prefix + "/bin/emblem", dir.Path("elsewhere/linked"));
    const std::string linked = testing_support::ShellCommand(dir.Path("elsewhere/linked")) + " info " + dir.Path("many.icns") +
                               " > " + dir.Path("linked.out") + " 2>&1";
    EXPECT_EQ(std::system(linked.c_str()), 0) << ReadFile(dir.Path("linked.out"));
}

// Names that say what is inside: size, scale, and the element's type where
// two pictures share them; --numbered keeps the picture numbers.
TEST_F(OptionsTest, NamesSaySizeScaleAndKind)
{
    // No folder called named exists yet. With several pictures to write, -o is taken as a folder
    // and made, while a single picture without a trailing slash goes to a file of that name, as -o
    // a does in the first test.
    ASSERT_EQ(Emblem({"convert", "--all", "-o", "named", "many.icns"}).status, 0);
    // Three pictures are 16x16 and two are 32x32, so those five carry their type. Picture 5 is the
    // only 16x16@2x and goes without.
    EXPECT_EQ(Written("named"), (std::vector<std::string>{"many-16x16-ics#.png", "many-16x16-ics8.png", "many-16x16-is32.png",
                                                           "many-16x16@2x.png", "many-32x32-ICN#.png", "many-32x32-icl8.png"}));
    ASSERT_EQ(Emblem({"convert", "--numbered", "--all", "-o", "numbered", "many.icns"}).status, 0);
    EXPECT_EQ(Written("numbered").size(), 6u);
    EXPECT_EQ(Written("numbered").front(), "many-0.png");
    // The default, the largest, by its name.
    ASSERT_EQ(Emblem({"convert", "-o", "here/", "many.icns"}).status, 0);
    EXPECT_EQ(Written("here"), std::vector<std::string>{"many-16x16@2x.png"});
    // A type only where two pictures written would share a name: one
    // picture of a size is named by its size alone, whatever else the file holds.
    ASSERT_EQ(Emblem({"convert", "--size", "16", "-o", "sixteen/", "many.icns"}).status, 0);
    EXPECT_EQ(Written("sixteen"), std::vector<std::string>{"many-16x16.png"});
    ASSERT_EQ(Emblem({"convert", "--all", "--size", "32", "-o", "both/", "many.icns"}).status, 0);
    EXPECT_EQ(Written("both"), (std::vector<std::string>{"many-16x16@2x.png", "many-32x32-ICN#.png", "many-32x32-icl8.png"}));
}

// Scale everywhere: info shows points and @2x, JSON carries "scale", and
// --size takes it.
TEST_F(OptionsTest, PicturesAtTwiceTheScaleSaySo)
{
    // The table gives points and scale, 16 x 16 @2x, where the JSON below gives pixels, 32 by 32,
    // with "scale": 2. The 104 is the length of the PNG that EncodePngFromArgb made, so a change
    // in how it compresses changes this row.
    Outcome info = Emblem({"info", "-v", "many.icns"});
    EXPECT_NE(info.out.find("ic11  PNG         16 x 16 @2x       32  alpha         0    32       104  plain"), std::string::npos) << info.out;
    Outcome json = Emblem({"info", "--json", "many.icns"});
    EXPECT_NE(json.out.find("\"width\": 32, \"height\": 32, \"depth\": 32"), std::string::npos);
    EXPECT_NE(json.out.find("\"family\": \"plain\", \"scale\": 2, \"bits\": 32"), std::string::npos) << json.out;
    // This is picture 4, the icl8: 32 * 32 pixels at one byte each make 1024.
    EXPECT_NE(json.out.find("\"scale\": 1, \"bits\": 8, \"bytes\": 1024}"), std::string::npos) << json.out;
    ASSERT_EQ(Emblem({"convert", "--size", "16@2x", "-o", "retina.png", "many.icns"}).status, 0);
    EXPECT_EQ(ReadPng("retina.png").width, 32u);
    // 32@2x would be 64 pixels wide. The size is well formed but the file has none, so the status
    // is 1 and not 2.
    EXPECT_EQ(Emblem({"convert", "--size", "32@2x", "many.icns"}).status, 1);
}

// Apple's iconset layout, each slot from the best picture for it; -v says
// what was written and which slots the file cannot fill.
TEST_F(OptionsTest, AnIconsetInItsOwnLayout)
{
    // Here the word after --iconset is the folder to write. Further down many.icns stands in the
    // same place and is taken as an input, with the folder named after it.
    Outcome run = Emblem({"convert", "-v", "--iconset", "many.iconset", "many.icns"});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(Written("many.iconset"), (std::vector<std::string>{"icon_16x16.png", "icon_16x16@2x.png", "icon_32x32.png"}));
    // 16x16 could be filled from pictures 0, 1 or 2. The lambda writes picture 2 on its own and
    // hands back its pixels to compare. It uses EXPECT because ASSERT returns without a value,
    // which a lambda that returns pixels does not allow.
    EXPECT_EQ(ReadPng("many.iconset/icon_16x16.png").rgba, [&] {
        EXPECT_EQ(Emblem({"convert", "-p", "2", "-o", "is32.png", "many.icns"}).status, 0);
        return ReadPng("is32.png").rgba;
    }()) << "32 bits before 8 and 1";
    EXPECT_NE(run.err.find("many.icns: picture 5: wrote many.iconset/icon_16x16@2x.png"), std::string::npos) << run.err;
    EXPECT_NE(run.err.find("many.icns: no picture for icon_512x512@2x.png"), std::string::npos);
    EXPECT_NE(run.err.find("emblem: 1 file, 3 pictures written, 0 failed\n"), std::string::npos) << "-v ends with a summary";
    EXPECT_EQ(Emblem({"convert", "many.icns"}).err, "") << "silent without -v";
    EXPECT_EQ(Emblem({"convert", "--iconset", "quiet.iconset", "many.icns"}).err, "") << "slots left out said with -v only";

    // As iconutil takes it: FILE.iconset beside each file, or under -o DIR.
    std::filesystem::create_directory(dir.Path("sub"));
    std::filesystem::copy_file(dir.Path("many.icns"), dir.Path("sub/other.icns"));
    ASSERT_EQ(Emblem({"convert", "--iconset", "many.icns", "sub/other.icns"}).status, 0);
    EXPECT_EQ(Written("many.iconset"), Written("sub/other.iconset"));
    // Options may follow the files, and with -o each file gets its own folder under sets, so the
    // two do not mix.
    ASSERT_EQ(Emblem({"convert", "--iconset", "many.icns", "sub/other.icns", "-o", "sets/"}).status, 0);
    EXPECT_EQ(Written("sets/other.iconset").size(), 3u);
    // Two files would fill the same slots of one folder, so naming the folder is a usage error as
    // soon as a second file is given.
    EXPECT_EQ(Emblem({"convert", "--iconset", "one.iconset", "many.icns", "sub/other.icns"}).status, 2) << "DIR takes one file";
}

// For a script's log: -v says the same lines in the same order on every run
// at any -j (the seconds only to a terminal), and -q says failures alone.
TEST_F(OptionsTest, ScriptsGetTheSameLinesOnEveryRun)
{
    const std::string sample = EMBLEM_SOURCE_DIR "/examples/sample.icns";
    std::filesystem::copy_file(sample, dir.Path("a.icns"));
    std::string first;
    // Lines that came out in whatever order the eight jobs finished might agree once by luck, so
    // the run is repeated. The later runs write over the files of the first and still have to say
    // the same.
    for (int run = 0; run < 6; run++) {
        const Outcome convert = Emblem({"convert", "-v", "--all", "-j", "8", "a.icns", "many.icns", "-o", "out/"});
        ASSERT_EQ(convert.status, 0) << convert.err;
        if (run == 0)
            first = convert.err;
        EXPECT_EQ(convert.err, first);
    }
    std::vector<std::string> wrote;
    std::istringstream lines(first);
    for (std::string line; std::getline(lines, line);)
        if (line.find(": wrote ") != std::string::npos)
            wrote.push_back(line);
    // many.icns accounts for 6 of these and the sample for the other 18, so another sample file
    // changes the number.
    ASSERT_EQ(wrote.size(), 24u) << first;
    // The prefix stops at the w of "wrote", 28 characters in. Together with the next check it
    // shows that the lines follow the order of the files on the command line and then of their
    // pictures.
    EXPECT_EQ(wrote.front().substr(0, 28), "emblem: a.icns: picture 0: w");
    EXPECT_EQ(wrote.back().substr(0, 31), "emblem: many.icns: picture 5: w");

    dir.Write("logo.png", icns::EncodePngFromArgb(64, 64, Bytes(64 * 64 * 4, 0x80)));
    dir.Write("dark.png", icns::EncodePngFromArgb(64, 64, Bytes(64 * 64 * 4, 0x40)));
    // dark.icns has to be made before the table below runs, since its second row takes it as
    // input.
    ASSERT_EQ(Emblem({"create", "-q", "logo.png", "--dark", "dark.png", "-o", "dark.icns"}).status, 0);
    const struct {
        std::vector<std::string> args;
        int status;
        std::string err;
    } cases[] = {
        {{"create", "-q", "logo.png", "-o", "q.icns"}, 0, ""},
        {{"convert", "--quiet", "--iconset", "dark.icns", "-o", "sets/"}, 0, ""},
        {{"create", "-q", "missing.png", "-o", "q.icns"}, 1, "emblem: missing.png: No such file or directory\n"},
        {{"convert", "-q", "-v", "many.icns"}, 2, "emblem: -q and -v ask for opposites: give one\n"},
    };
    for (const auto &c : cases) {
        // Every row has at least three arguments, and the third differs from row to row, so it is
        // enough to tell which one failed. A shorter row would read past the end here.
        SCOPED_TRACE(c.args[2]);
        const Outcome run = Emblem(c.args);
        EXPECT_EQ(run.status, c.status);
        // A usage error may print more after its first line, so for status 2 only as much as the
        // expected text is compared. For the other rows the output has to match to the end, which
        // is how an empty string proves silence.
        EXPECT_EQ(run.err.substr(0, c.status == 2 ? c.err.size() : std::string::npos), c.err);
    }
    // logo.png is 64 x 64, which leaves larger sizes without a picture. These two runs show that
    // -q had something to hold back in the rows above.
    EXPECT_NE(Emblem({"create", "logo.png", "-o", "said.icns"}).err, "") << "without -q, what is left out is said";
    EXPECT_NE(Emblem({"convert", "--iconset", "dark.icns", "-o", "said/"}).err, "");
}

// -o DIR takes any selection of any number of files; same-named inputs are
// kept apart with --keep-paths, and refused without it.
TEST_F(OptionsTest, ADirectoryTakesABatch)
{
    std::filesystem::create_directories(dir.Path("a"));
    std::filesystem::create_directories(dir.Path("b"));
    dir.Write("a/AppIcon.icns", ManySizes());
    dir.Write("b/AppIcon.icns", Writer().Element("ics#", Bytes(64, 0x0F)).Build());
    EXPECT_EQ(Emblem({"convert", "--largest", "-o", "out/", "a/AppIcon.icns", "b/AppIcon.icns"}).status, 2);
    // The folders given on the command line, a and b, are made again under out.
    ASSERT_EQ(Emblem({"convert", "--largest", "--keep-paths", "-o", "out/", "a/AppIcon.icns", "b/AppIcon.icns"}).status, 0);
    EXPECT_EQ(Written("out/a"), std::vector<std::string>{"AppIcon-16x16@2x.png"});
    EXPECT_EQ(Written("out/b"), std::vector<std::string>{"AppIcon-16x16.png"});
    // A folder that already exists needs no trailing slash to be taken as one.
    std::filesystem::create_directories(dir.Path("existing"));
    ASSERT_EQ(Emblem({"convert", "-o", "existing", "many.icns", "a/AppIcon.icns"}).status, 0);
    EXPECT_EQ(Written("existing"), (std::vector<std::string>{"AppIcon-16x16@2x.png", "many-16x16@2x.png"}));
}

}  // namespace

namespace {

// A batch that runs past a second shows one progress line on a terminal,
// updated in place and cleared at the end; none when standard error is no
// terminal. The batch here waits for its input from a pipe.
TEST_F(OptionsTest, ALongBatchShowsItsProgressOnATerminalOnly)
{
    // script runs a command on a terminal of its own, which the test needs because its own
    // standard error may be a file or a pipe.
    if (std::system("command -v script > /dev/null 2>&1") != 0)
        GTEST_SKIP() << "script (util-linux) is not installed";
    std::filesystem::copy_file(EMBLEM_SOURCE_DIR "/examples/sample.icns", dir.Path("App.icns"));
    // The command starts at once but gets its input after 1.6 seconds, which takes it past the one
    // second before progress is shown. A shorter sleep would leave nothing to look for.
    const std::string batch = "(sleep 1.6; cat App.icns) | " + testing_support::ShellCommand(EMBLEM_COMMAND) +
                              " convert -o out.png -";
    // -e makes script end with the status of the command, so the check that follows covers the
    // command as well. -q leaves out script's own messages, and what the terminal received is kept
    // in typescript.
    const std::string onTerminal = "cd " + dir.Path("") + " && script -qec '" + batch + "' typescript > /dev/null";
    ASSERT_EQ(std::system(onTerminal.c_str()), 0);
    const std::string shown = ReadFile(dir.Path("typescript"));
    // The carriage return goes back to the start of the line and the escape sequence erases what
    // is left of an older, longer one. No picture is written yet, as the command is still waiting
    // for its input.
    EXPECT_NE(shown.find("\remblem: 0 pictures written, 1 file\033[K"), std::string::npos) << shown;
    EXPECT_NE(shown.find("\r\033[K"), std::string::npos) << "cleared at the end";
    // The redirection belongs to the last command of the pipe, which is emblem, so its standard
    // error is now a file. The wait is the same, so the empty file is due to the missing terminal
    // and not to a quicker run.
    const std::string toFile = "cd " + dir.Path("") + " && " + batch + " 2> errors";
    ASSERT_EQ(std::system(toFile.c_str()), 0);
    EXPECT_EQ(ReadFile(dir.Path("errors")), "");
}

}  // namespace
