// The emblem command, run as a user runs it.
#include <gtest/gtest.h>
#include <libdeflate.h>

#include <filesystem>
#include <map>
#include <random>
#include <sstream>

#include "tests/support/catalogue_kinds.h"
#include "tests/support/classic_icon_fixtures.h"
#include "tests/support/command_runner.h"
#include "tests/support/json.h"
#include "tests/support/platform_test.h"

namespace {

using icns::Bytes;
using icns::Writer;
using testing_support::TempDir;

using testing_support::Outcome;
using testing_support::Png;
using testing_support::ReadFile;

using EmblemCommandTest = testing_support::CommandTest;

Bytes Truncated(Bytes file, size_t keep)
{
    file.resize(keep);
    return file;
}

TEST_F(EmblemCommandTest, InfoJson)
{
    const Bytes good = Writer().Element("ics#", Bytes(64, 0)).Element("icl8", Bytes(100, 0)).Element("il32", Bytes{0x80, 1, 0x80, 2, 0x80, 3}).Build();
    dir.Write("good.icns", good);
    dir.Write("short.icns", Truncated(good, 5));
    dir.Write("notes.txt", Bytes{'h', 'e', 'l', 'l', 'o', ' ', 'w', 'o', 'r', 'l', 'd'});
    Outcome run = Emblem({"info", "--json", "good.icns", "short.icns", "notes.txt"});
    EXPECT_EQ(run.status, 1);
    std::istringstream lines(run.out);
    std::string line;
    std::vector<json::Value> files;
    while (std::getline(lines, line))
        files.push_back(json::Parse(line));
    ASSERT_EQ(files.size(), 3u);

    const json::Value &first = files[0];
    EXPECT_EQ(first["file"].text, "good.icns");
    EXPECT_EQ(first["pictures"].number, 3);
    EXPECT_TRUE(first["error"].IsNull());
    ASSERT_EQ(first["items"].items.size(), 3u);
    const json::Value &mono = first["items"][0];
    EXPECT_EQ(mono["picture"].number, 0);
    EXPECT_TRUE(mono["error"].IsNull());
    EXPECT_EQ(mono["width"].number, 16);
    EXPECT_EQ(mono["height"].number, 16);
    EXPECT_EQ(mono["depth"].number, 1);
    EXPECT_EQ(mono["masking"].number, 1);
    EXPECT_EQ(mono["colors"].number, 2);
    EXPECT_EQ(mono["name"].text, "good.icns");
    EXPECT_EQ(mono["type"].text, "ics#");
    EXPECT_EQ(mono["format"].text, "one-bit");
    EXPECT_EQ(first["items"][1]["type"].text, "icl8") << "a picture that failed keeps its element's type";
    EXPECT_EQ(first["items"][1]["bytes"].number, 100);
    EXPECT_TRUE(first["items"][1]["format"].IsNull()) << "its payload's format is what failed to be read";
    EXPECT_EQ(first["items"][2]["format"].text, "run-length");
    EXPECT_EQ(first["items"][1]["error"]["code"].number, 2008);
    EXPECT_EQ(first["items"][1]["error"]["message"].text, "Invalid data");
    EXPECT_EQ(first["items"][2]["depth"].number, 32);
    EXPECT_EQ(first["items"][2]["masking"].number, 4);
    EXPECT_EQ(first["items"][2]["colors"].number, 0);

    EXPECT_TRUE(files[1]["pictures"].IsNull());
    EXPECT_EQ(files[1]["error"]["code"].number, 2007);
    EXPECT_EQ(files[1]["error"]["message"].text, "Not enough data");
    EXPECT_TRUE(files[1]["items"].items.empty());
    EXPECT_EQ(files[2]["error"]["code"].number, 2000);
    EXPECT_EQ(files[2]["error"]["message"].text, "not an icns file");
}

TEST_F(EmblemCommandTest, ConvertsEveryClassicKindToItsPixels)
{
    std::vector<const classic::Kind *> kinds;
    for (const classic::Kind &k : classic::MonoKinds)
        kinds.push_back(&k);
    for (const classic::Kind &k : classic::IndexedKinds)
        kinds.push_back(&k);
    for (const classic::Kind *kind : kinds) {
        SCOPED_TRACE(kind->type);
        const classic::Drawing d = classic::Draw(*kind, 11);
        Writer writer;
        writer.Element(kind->type, classic::Payload(*kind, d));
        if (kind->bits != 1)
            writer.Element(kind->partner, classic::PartnerPayload(*kind, d));
        dir.Write("kind.icns", writer.Build());
        Outcome run = Emblem({"convert", "--numbered", "-p", "0", "kind.icns"});
        ASSERT_EQ(run.status, 0) << run.err;
        Png png = ReadPng("kind-0.png");
        EXPECT_EQ(png.width, uint32_t(kind->width));
        EXPECT_EQ(png.height, uint32_t(kind->height));
        EXPECT_EQ(png.rgba, classic::ExpectedRgba(*kind, d, true));
    }
}

TEST_F(EmblemCommandTest, ConvertsTrueColourKindsToTheirPixels)
{
    std::mt19937 random(3);
    // Every classic 32-bit kind: the run-length ones with their masks, the
    // JPEG 2000 ones.
    const auto kinds = testing_support::CatalogueKinds(
        [](const CatalogueEntry &e) { return e.ce_IsImage && e.ce_Depth == 32 && e.ce_Numbering == ClassicNumbering; }, true);
    for (const auto &kind : kinds) {
        SCOPED_TRACE(kind.type);
        const int side = kind.width;
        const bool masked = !kind.mask.empty();
        const size_t n = size_t(side) * side;
        Bytes argb(n * 4), mask(n), expected;
        for (size_t i = 0; i < n; i++) {
            argb[4 * i] = masked ? 0xFF : uint8_t(random());
            for (int c = 1; c < 4; c++)
                argb[4 * i + size_t(c)] = uint8_t(random() % 8 * 32);
            mask[i] = uint8_t(random());
            expected.insert(expected.end(), {argb[4 * i + 1], argb[4 * i + 2], argb[4 * i + 3], masked ? mask[i] : argb[4 * i]});
        }
        Writer writer;
        if (masked) {
            writer.Element(kind.type, icns::EncodeChannels(argb, side == 128)).Element(kind.mask, mask);
        } else {
            writer.Element(kind.type, icns::EncodeJp2FromArgb(side, side, argb));
        }
        dir.Write("tc.icns", writer.Build());
        Outcome run = Emblem({"convert", "-o", "picture.png", "tc.icns"});
        ASSERT_EQ(run.status, 0) << run.err;
        EXPECT_EQ(ReadPng("picture.png").rgba, expected);
    }
}

// A file as today's tools write it, classic and newer types mixed: every
// picture converts, numbered classic first, and info names each one.
TEST_F(EmblemCommandTest, ConvertsEveryNewerKindInAMixedFile)
{
    std::mt19937 random(5);
    auto draw = [&](int side) {
        Bytes argb(size_t(side) * side * 4);
        for (auto &b : argb)
            b = uint8_t(random() % 4 * 85);
        return argb;
    };
    struct {
        const char *type;
        int side;
        const char *format;
        ULONG picture;
    } kinds[] = {
        {"ic12", 64, "PNG", 2},    {"is32", 16, "run-length", 0}, {"ic04", 16, "ARGB", 3},  {"icp5", 32, "JPEG 2000", 4},
        {"icsb", 18, "ARGB", 5},   {"ic08", 256, "PNG", 1},       {"ic10", 1024, "PNG", 6}, {"icsB", 36, "PNG", 7},
    };
    Writer writer;
    writer.Element("TOC ", Bytes(16, 0)).Element("icnV", Bytes(4, 0));
    std::map<ULONG, Bytes> expected;
    for (const auto &kind : kinds) {
        Bytes argb = draw(kind.side);
        const std::string format = kind.format;
        if (format == "run-length") {
            for (size_t i = 0; i < argb.size(); i += 4)
                argb[i] = 0xFF;  // no mask element: opaque
            writer.Element(kind.type, icns::EncodeChannels(argb, false));
        } else if (format == "ARGB") {
            writer.Element(kind.type, icns::EncodeArgbPayload(argb));
        } else if (format == "PNG") {
            writer.Element(kind.type, icns::EncodePngFromArgb(kind.side, kind.side, argb));
        } else {
            writer.Element(kind.type, icns::EncodeJp2FromArgb(kind.side, kind.side, argb));
        }
        Bytes rgba;
        for (size_t i = 0; i < argb.size(); i += 4)
            rgba.insert(rgba.end(), {argb[i + 1], argb[i + 2], argb[i + 3], argb[i]});
        expected[kind.picture] = rgba;
    }
    dir.Write("modern.icns", writer.Element("info", Bytes(40, 0)).Build());

    Outcome run = Emblem({"convert", "--numbered", "--all", "-o", "out", "modern.icns"});
    ASSERT_EQ(run.status, 0) << run.err;
    for (const auto &[picture, rgba] : expected) {
        SCOPED_TRACE(picture);
        EXPECT_TRUE(ReadPng("out/modern-" + std::to_string(picture) + ".png").rgba == rgba);
    }

    Outcome info = Emblem({"info", "--json", "modern.icns"});
    ASSERT_EQ(info.status, 0) << info.err;
    const json::Value file = json::Parse(info.out);
    ASSERT_EQ(file["pictures"].number, 8);
    for (const auto &kind : kinds) {
        SCOPED_TRACE(kind.type);
        const json::Value &item = file["items"][kind.picture];
        EXPECT_EQ(item["type"].text, kind.type);
        EXPECT_EQ(item["format"].text, kind.format);
        EXPECT_EQ(item["width"].number, kind.side);
    }
}

TEST_F(EmblemCommandTest, FailuresReportWriteNothingAndLeaveOldFilesAlone)
{
    const Bytes good = Writer().Element("ics#", Bytes(64, 0xF0)).Element("icm#", Bytes(47, 0)).Build();
    dir.Write("icon.icns", good);
    dir.Write("old.png", Bytes{'o', 'l', 'd'});
    Outcome run = Emblem({"convert", "-p", "1", "-o", "old.png", "icon.icns"});
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err, "emblem: icon.icns: picture 1: Invalid data (error 2008)\n");
    EXPECT_EQ(ReadFile(dir.Path("old.png")), "old");
    // An icon named as the output is no PNG's place, nor a picture's name a
    // folder's: refused before any work, saying what to type.
    dir.Write("Keep.icns", good);
    run = Emblem({"convert", "icon.icns", "-o", "Keep.icns"});
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err, "emblem: -o Keep.icns names an icon: convert writes a PNG file (-o Keep.png)\n");
    EXPECT_EQ(ReadFile(dir.Path("Keep.icns")).size(), good.size());
    run = Emblem({"convert", "--all", "icon.icns", "-o", "one.png"});
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err, "emblem: -o one.png names a picture: this writes into a folder (-o one/)\n");
    EXPECT_FALSE(std::filesystem::exists(dir.Path("one.png")));
    // iconutil's habits and a file given as the command: one line saying
    // what to type, not the usage.
    const struct {
        std::vector<std::string> args;
        const char *said;
    } habits[] = {
        {{"-c", "icns", "App.iconset"}, "emblem: -c is iconutil's: emblem create App.iconset\n"},
        {{"-c", "iconset", "App.icns"}, "emblem: -c is iconutil's: emblem convert --iconset App.icns\n"},
        {{"logo.png"}, "emblem: a PNG file: emblem create logo.png -o logo.icns\n"},
        {{"AppIcon.appiconset"}, "emblem: an asset catalogue: emblem create AppIcon.appiconset\n"},
    };
    for (const auto &habit : habits) {
        const Outcome said = Emblem(habit.args);
        EXPECT_EQ(said.status, 2);
        EXPECT_EQ(said.err, habit.said);
    }
    dir.Write("logo.png", icns::EncodePngFromArgb(2, 2, Bytes(16, 0x80)));
    EXPECT_EQ(Emblem({"info", "logo.png"}).err,
              "emblem: logo.png: not an icns file (error 2000); emblem create makes icns files\n");
    EXPECT_EQ(Emblem({"convert", "-p", "7", "icon.icns"}).err,
              "emblem: icon.icns: picture 7: the file holds pictures 0\u20131 (error 2009)\n");
    // A failure of the file itself blames no picture.
    // In the words Unix tools use, the platform's code beside them.
    EXPECT_EQ(Emblem({"convert", "missing.icns"}).err, "emblem: missing.icns: No such file or directory (error 205)\n");
    dir.Write("notes.txt", Bytes(20, 'x'));
    EXPECT_EQ(Emblem({"convert", "notes.txt"}).err, "emblem: notes.txt: not an icns file (error 2000)\n");
    dir.Write("short.txt", Bytes(3, 'x'));
    EXPECT_EQ(Emblem({"convert", "short.txt"}).err, "emblem: short.txt: not an icns file (error 2000)\n");
    std::filesystem::create_directory(dir.Path("folder.icns"));
    EXPECT_EQ(Emblem({"convert", "folder.icns"}).err, "emblem: folder.icns: Is a directory (error 212)\n");
    dir.Write("nothing.icns", Bytes());
    EXPECT_EQ(Emblem({"convert", "nothing.icns"}).err, "emblem: nothing.icns: not an icns file (error 2000)\n");
    // A name is shown as ls quotes it: its control characters cannot split
    // or forge a line.
    EXPECT_EQ(Emblem({"convert", "a\nb.icns"}).err, "emblem: 'a'$'\\n''b.icns': No such file or directory (error 205)\n");
    EXPECT_EQ(Emblem({"convert", "it's\x1b.icns"}).err, "emblem: 'it'\\''s'$'\\033''.icns': No such file or directory (error 205)\n");
    EXPECT_EQ(Emblem({"create", "-o", "o.icns", "a\tb.png"}).err, "emblem: 'a'$'\\t''b.png': No such file or directory\n");
    // An iconset given to convert is pointed to create.
    std::filesystem::create_directory(dir.Path("App.iconset"));
    EXPECT_EQ(Emblem({"convert", "App.iconset"}).err, "emblem: App.iconset: Is a directory (error 212); emblem create makes icns files\n");
    dir.Write("empty.icns", Writer().Element("TOC ", Bytes(8, 0)).Build());
    EXPECT_EQ(Emblem({"convert", "empty.icns"}).err, "emblem: empty.icns: the file holds no pictures (error 2009)\n");
    dir.Write("one.icns", Writer().Element("ics#", Bytes(64, 0)).Build());
    EXPECT_EQ(Emblem({"convert", "-p", "1", "one.icns"}).err,
              "emblem: one.icns: picture 1: the file holds picture 0 only (error 2009)\n");

    // The rest is still done.
    dir.Write("other.icns", Writer().Element("ics#", Bytes(64, 0)).Build());
    Outcome mixed = Emblem({"convert", "--numbered", "--all", "-o", "all", "icon.icns", "other.icns"});
    EXPECT_EQ(mixed.status, 1);
    EXPECT_EQ(mixed.err, "emblem: icon.icns: picture 1: Invalid data (error 2008)\n");
    EXPECT_EQ(ReadPng("all/icon-0.png").width, 16u);
    EXPECT_EQ(ReadPng("all/other-0.png").width, 16u);
    EXPECT_FALSE(std::filesystem::exists(dir.Path("all/icon-1.png")));
    for (const auto &entry : std::filesystem::directory_iterator(dir.Path("all")))
        EXPECT_EQ(entry.path().extension(), ".png") << "no temporary file is left";
}

// Every name a message holds, from an input, an option or a folder made
// for the output, is quoted one way, as ls --quoting-style=shell-escape
// quotes it: control characters, C1 controls (U+009B is an 8-bit CSI) and
// bytes of no character escaped, so that no name splits or forges a line.
TEST_F(EmblemCommandTest, EveryNameInAMessageIsQuotedOneWay)
{
    dir.Write("icon.icns", Writer().Element("ics#", Bytes(64, 0x0F)).Build());
    dir.Write("ic\non.icns", Writer().Element("ics#", Bytes(64, 0x0F)).Build());
    dir.Write("file", Bytes{'x'});
    std::filesystem::create_directories(dir.Path("a"));
    std::filesystem::create_directories(dir.Path("b"));
    dir.Write("a/same.icns", Writer().Element("ics#", Bytes(64, 0x0F)).Build());
    dir.Write("b/same.icns", Writer().Element("ics#", Bytes(64, 0x0F)).Build());
    const struct {
        std::vector<std::string> args;
        std::string err;  // its first line
    } cases[] = {
        {{"info", "x\xC2\x9By.icns"}, "emblem: 'x'$'\\302\\233''y.icns': No such file or directory (error 205)"},
        {{"info", "bad\xFF\xFEname.icns"}, "emblem: 'bad'$'\\377\\376''name.icns': No such file or directory (error 205)"},
        {{"create", "--from", "ic\non.icns", "-o", "x.icns"}, "emblem: 'ic'$'\\n''on.icns': --from takes one PNG file"},
        {{"create", "-o", "file/new\ndir/", "icon.icns"}, "emblem: cannot make directory 'file/new'$'\\n''dir/': Not a directory"},
        {{"create", "-o", "d\x1B[2J/", "icon.icns", "a/same.icns"},
         "emblem: with several inputs, -o names the file: -o 'd'$'\\033''[2J/NAME.icns'"},
        {{"convert", "-o", "o\nut/", "a/same.icns", "b/same.icns"},
         "emblem: a/same.icns and b/same.icns would both make 'o'$'\\n''ut/same-*.png' (see --keep-paths)"},
        {{"convert", "--all", "-o", "file/o\nut/", "icon.icns"}, "emblem: cannot make directory 'file/o'$'\\n''ut/': Not a directory"},
        {{"convert", "--x\ny", "icon.icns"}, "emblem: unknown option '--x'$'\\n''y'"},
        {{"x\ny"}, "emblem: unknown command 'x'$'\\n''y'"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.args.back());
        const Outcome run = Emblem(c.args);
        EXPECT_NE(run.status, 0);
        EXPECT_EQ(run.err.substr(0, run.err.find('\n')), c.err);
        EXPECT_EQ(run.err.find("\nemblem: "), std::string::npos) << "one line of the command's: " << run.err;
    }
    // In the C locale, as ls there, every byte past ASCII is escaped.
    ::setenv("LC_ALL", "C", 1);
    const Outcome plain = Emblem({"info", "\xC3\x9C" "ber.icns"});
    ::unsetenv("LC_ALL");
    EXPECT_EQ(plain.err, "emblem: $'\\303\\234''ber.icns': No such file or directory (error 205)\n");
}

TEST_F(EmblemCommandTest, UsageErrorsExitWithTwo)
{
    for (const std::vector<std::string> &args : std::vector<std::vector<std::string>>{
             {}, {"frobnicate"}, {"info"}, {"convert"}, {"convert", "-p"}, {"convert", "-p", "4294967296", "a.icns"},
             {"convert", "-p", "-1", "a.icns"}, {"convert", "--numbered", "--all", "-p", "1", "a.icns"}, {"convert", "-j", "x", "a.icns"},
             {"convert", "-o", "x.png", "a.icns", "b.icns"}, {"info", "--bogus", "a.icns"}, {"convert", "--size", "0", "a.icns"},
             {"convert", "--size", "16x", "a.icns"}, {"convert", "-p", "1", "--largest", "a.icns"},
             {"convert", "--numbered", "--all", "--largest", "a.icns"}, {"convert", "--numbered", "--all", "-o", "-", "a.icns"},
             {"convert", "--all=1", "a.icns"}, {"help", "frobnicate"}, {"convert", "-", "-"}, {"info", "-", "-"},
             {"convert", "--iconset", "d", "a.icns", "b.icns"}, {"convert", "--iconset", "d", "-p", "1", "a.icns"},
             {"convert", "--all", "-p", "1", "--size", "16", "a.icns"}, {"convert", "--type", "is32", "--largest", "a.icns"},
             {"convert", "--size", "x", "a.icns"}, {"convert", "--type", "abcde", "a.icns"}, {"create", "a.png"},
             {"create", "--from", "a.png", "b.png"}, {"create", "--upscale", "-o", "o.icns", "a.png", "b.png"}}) {
        Outcome run = Emblem(args);
        EXPECT_EQ(run.status, 2) << ::testing::PrintToString(args);
        EXPECT_NE(run.err.find("usage: emblem"), std::string::npos);
        EXPECT_LE(run.err.find('\n'), 80u) << "the message fits 80 columns: " << run.err;
    }
    // A verb's mistake shows that verb's usage and where its help is.
    Outcome convert = Emblem({"convert", "--bogus", "a.icns"});
    EXPECT_EQ(convert.err.find("emblem: unknown option '--bogus'\nusage: emblem convert "), 0u) << convert.err;
    EXPECT_NE(convert.err.find("see 'emblem help convert'\n"), std::string::npos);
    EXPECT_EQ(convert.err.find("emblem info"), std::string::npos);
    // Every help line fits 80 columns; the command's usage names every option.
    for (const char *topic : {"", "info", "convert"}) {
        std::vector<std::string> args = {"help"};
        if (*topic)
            args.push_back(topic);
        std::istringstream lines(Emblem(args).out);
        for (std::string line; std::getline(lines, line);)
            EXPECT_LE(line.size(), 80u) << line;
    }
    const std::string usage = Emblem({"--help"}).out;
    for (const char *option : {"--json", "-v", "-j", "-p", "--size", "--largest", "--all", "--iconset", "-o", "--numbered",
                               "--keep-paths", "--smallest", "--sync", "--version"})
        EXPECT_NE(usage.find(option), std::string::npos) << option;
    Outcome version = Emblem({"--version"});
    EXPECT_EQ(version.status, 0);
    EXPECT_EQ(version.out, "emblem 52.3\nemblem.datatype 52.3 (26.7.2008)\n");
}

TEST_F(EmblemCommandTest, JobsDoNotChangeTheOutput)
{
    std::vector<std::string> files;
    for (int i = 0; i < 50; i++) {
        const classic::Kind &kind = classic::IndexedKinds[size_t(i) % 8];
        const classic::Drawing d = classic::Draw(kind, unsigned(i));
        Writer writer;
        writer.Element(kind.type, classic::Payload(kind, d)).Element(kind.partner, classic::PartnerPayload(kind, d));
        if (i % 7 == 3)
            writer.Element("ics8", Bytes(5, 0));  // a bad picture now and then
        files.push_back(std::to_string(i) + ".icns");
        dir.Write(files.back(), writer.Build());
    }
    std::vector<std::string> one = {"convert", "--numbered", "--all", "-j", "1", "-o", "one"}, eight = {"convert", "--numbered", "--all", "-j", "8", "-o", "eight"};
    one.insert(one.end(), files.begin(), files.end());
    eight.insert(eight.end(), files.begin(), files.end());
    Outcome a = Emblem(one), b = Emblem(eight);
    EXPECT_EQ(a.status, 1);
    EXPECT_EQ(b.status, 1);
    EXPECT_EQ(a.err, b.err);
    size_t compared = 0;
    for (const auto &entry : std::filesystem::directory_iterator(dir.Path("one"))) {
        const std::string name = entry.path().filename().string();
        EXPECT_EQ(ReadFile(entry.path().string()), ReadFile(dir.Path("eight/" + name))) << name;
        compared++;
    }
    EXPECT_EQ(compared, 50u + 50u);  // the picture and its partner, each a picture
}

// Standard input is checked by its first bytes before it is read on, and
// read no further than a limit far above any icns file.
TEST_F(EmblemCommandTest, StandardInputIsCheckedBeforeItIsRead)
{
    const std::string emblem = testing_support::ShellCommand(EMBLEM_COMMAND);
    const std::string zeros = "cd " + dir.Path("") + " && " + emblem + " info - < /dev/zero 2> zeros.err";
    EXPECT_NE(std::system(zeros.c_str()), 0);
    EXPECT_EQ(testing_support::ReadFile(dir.Path("zeros.err")), "emblem: standard input: not an icns file (error 2000)\n");
    const std::string endless = "cd " + dir.Path("") + " && (printf icns; head -c 300000000 /dev/zero) | " + emblem +
                                " info - 2> endless.err";
    EXPECT_NE(std::system(endless.c_str()), 0);
    EXPECT_NE(testing_support::ReadFile(dir.Path("endless.err")).find("standard input holds more than 256 MiB"),
              std::string::npos);
}

// On request info says why invalid data is invalid, in the table's messages
// and in JSON; without it the messages are as they always were.
TEST_F(EmblemCommandTest, VerboseInfoSaysWhyDataIsInvalid)
{
    dir.Write("bad.icns", Writer().Element("ic10", Bytes{0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n', 0, 0}).Build());
    const std::string plain = "emblem: bad.icns: picture 0: Invalid data (error 2008)";
    const std::string why = plain + ": the PNG's header is not of its kind's size\n";
    EXPECT_EQ(Emblem({"info", "bad.icns"}).err, plain + "\n");
    EXPECT_EQ(Emblem({"info", "-v", "bad.icns"}).err, why);
    EXPECT_EQ(Emblem({"info", "--verbose", "bad.icns"}).err, why);
    Outcome json = Emblem({"info", "--json", "-v", "bad.icns"});
    EXPECT_NE(json.out.find("\"cause\": \"the PNG's header is not of its kind's size\""), std::string::npos) << json.out;
    EXPECT_EQ(Emblem({"info", "--json", "bad.icns"}).out.find("cause"), std::string::npos);
}

// A file damaged after its good pictures (a length-0 element at its end)
// has no count, as the class's own answer says; the command still lists
// and writes every picture before the damage, and fails for the damage.
TEST_F(EmblemCommandTest, WhatLoadsBeforeTheDamageIsStillListedAndWritten)
{
    dir.Write("damaged.icns", Writer().Element("ics#", Bytes(64, 0x0F)).Element("icm#", Bytes(48, 0)).Header("ICN#", 0).Build());
    Outcome info = Emblem({"info", "damaged.icns"});
    EXPECT_EQ(info.status, 1);
    EXPECT_EQ(info.err, "emblem: damaged.icns: Invalid data (error 2008)\n") << "the damage, once";
    EXPECT_NE(info.out.find("damaged.icns: damaged; 2 pictures before the damage"), std::string::npos) << info.out;
    EXPECT_NE(info.out.find("icm#  one-bit     16 x 12"), std::string::npos) << info.out;
    Outcome json = Emblem({"info", "--json", "damaged.icns"});
    EXPECT_NE(json.out.find("\"pictures\": null"), std::string::npos);
    EXPECT_NE(json.out.find("{\"picture\": 1, \"error\": null, \"type\": \"icm#\""), std::string::npos) << json.out;

    Outcome all = Emblem({"convert", "--numbered", "--all", "-o", "out", "damaged.icns"});
    EXPECT_EQ(all.status, 1);
    EXPECT_EQ(ReadPng("out/damaged-0.png").width, 16u);
    EXPECT_EQ(ReadPng("out/damaged-1.png").height, 12u);
    EXPECT_EQ(Emblem({"convert", "-p", "1", "-o", "one.png", "damaged.icns"}).status, 1);
    EXPECT_EQ(ReadPng("one.png").height, 12u);
    EXPECT_EQ(Emblem({"convert", "--largest", "-o", "largest.png", "damaged.icns"}).status, 1);
    EXPECT_EQ(ReadPng("largest.png").height, 16u);
}

// A nested family's pictures say which family they are of, and their
// made-up names carry it.
TEST_F(EmblemCommandTest, NestedFamiliesAreShownAndNamed)
{
    const Bytes dark = Writer().Element("ics#", Bytes(64, 0xF0)).Build();
    dir.Write("states.icns",
              Writer().Element("ics#", Bytes(64, 0x0F)).Element("\xFD\xD9\x2F\xA8", Bytes(dark.begin() + 8, dark.end())).Build());
    Outcome info = Emblem({"info", "states.icns"});
    EXPECT_EQ(info.status, 0) << info.err;
    EXPECT_NE(info.out.find("2 pictures"), std::string::npos);
    EXPECT_NE(info.out.find("      1  ics#  one-bit     16 x 16            1  mask           64  dark"),
              std::string::npos)
        << info.out;
    EXPECT_NE(Emblem({"info", "--json", "states.icns"}).out.find("\"family\": \"dark\""), std::string::npos);
    EXPECT_EQ(Emblem({"convert", "--numbered", "--all", "-o", "out", "states.icns"}).status, 0);
    EXPECT_TRUE(std::filesystem::exists(dir.Path("out/states-0.png")));
    EXPECT_TRUE(std::filesystem::exists(dir.Path("out/states-1-dark.png")));
    EXPECT_EQ(Emblem({"convert", "--all", "-o", "named", "states.icns"}).status, 0);
    EXPECT_TRUE(std::filesystem::exists(dir.Path("named/states-16x16.png")));
    EXPECT_TRUE(std::filesystem::exists(dir.Path("named/states-16x16-dark.png")));
}

// info reads what the headers say; --check decodes every picture, and only
// it finds damage inside a payload. The JSON says which was done.
TEST_F(EmblemCommandTest, InfoListsFromHeadersAndCheckDecodes)
{
    Bytes argb(32 * 32 * 4);
    for (size_t i = 0; i < argb.size(); i++)
        argb[i] = uint8_t(i * 13);
    Bytes broken = icns::EncodePngFromArgb(32, 32, argb);
    broken[broken.size() - 20] ^= 0xFF;  // inside IDAT
    dir.Write("icon.icns", Writer().Element("ic11", icns::EncodePngFromArgb(32, 32, argb)).Element("ic12", broken).Build());

    const Outcome listed = Emblem({"info", "--json", "icon.icns"});
    EXPECT_EQ(listed.status, 0) << listed.err;
    const json::Value listing = json::Parse(listed.out);
    EXPECT_FALSE(listing["checked"].boolean);
    EXPECT_TRUE(listing["items"][1]["error"].IsNull());
    EXPECT_EQ(listing["items"][1]["width"].number, 32);

    const Outcome checked = Emblem({"info", "--json", "--check", "icon.icns"});
    EXPECT_EQ(checked.status, 1);
    const json::Value check = json::Parse(checked.out);
    EXPECT_TRUE(check["checked"].boolean);
    EXPECT_TRUE(check["items"][0]["error"].IsNull());
    EXPECT_EQ(check["items"][1]["error"]["code"].number, 2008);
    EXPECT_EQ(Emblem({"info", "--check", "icon.icns"}).err, "emblem: icon.icns: picture 1: Invalid data (error 2008)\n");
}

// A PNG chunk of the given type and data, its CRC computed.
Bytes Chunk(const std::string &type, const std::string &data)
{
    Bytes chunk = {uint8_t(data.size() >> 24), uint8_t(data.size() >> 16), uint8_t(data.size() >> 8), uint8_t(data.size())};
    chunk.insert(chunk.end(), type.begin(), type.end());
    chunk.insert(chunk.end(), data.begin(), data.end());
    const uint32_t crc = libdeflate_crc32(0, chunk.data() + 4, chunk.size() - 4);
    for (int shift = 24; shift >= 0; shift -= 8)
        chunk.push_back(uint8_t(crc >> shift));
    return chunk;
}

// An 8-bit RGBA PNG payload of the picture's size is the file to write:
// its bytes as they are, its other chunks too; --recompress and --smallest
// encode it, and any other PNG is encoded, all to the same pixels.
TEST_F(EmblemCommandTest, APngPayloadIsWrittenAsItIs)
{
    Bytes argb(32 * 32 * 4);
    for (size_t i = 0; i < argb.size(); i++)
        argb[i] = uint8_t(i * 5 + i / 128);
    Bytes payload = icns::EncodePngFromArgb(32, 32, argb);
    const Bytes text = Chunk("tEXt", std::string("Comment\0kept", 12));
    payload.insert(payload.begin() + 33, text.begin(), text.end());  // after the signature and IHDR
    icns::PngImage wide;
    wide.width = wide.height = 32;
    wide.bitDepth = 16;
    wide.samples.resize(32 * 32 * 8);
    for (size_t i = 0; i < wide.samples.size(); i++)
        wide.samples[i] = uint8_t(i % 8 < 2 ? 0x80 : i % 8 < 4 ? i / 8 : i % 8 < 6 ? 0x33 : 0xFF);
    dir.Write("icon.icns", Writer().Element("ic11", payload).Element("ic12", icns::EncodePng(wide)).Build());

    ASSERT_EQ(Emblem({"convert", "-p", "0", "-o", "as-is.png", "icon.icns"}).status, 0);
    EXPECT_TRUE(ReadFile(dir.Path("as-is.png")) == std::string(payload.begin(), payload.end()));
    const Png expected = ReadPng("as-is.png");
    ASSERT_FALSE(expected.rgba.empty());
    for (const char *option : {"--recompress", "--smallest"}) {
        SCOPED_TRACE(option);
        ASSERT_EQ(Emblem({"convert", "-p", "0", option, "-o", "again.png", "icon.icns"}).status, 0);
        EXPECT_EQ(ReadFile(dir.Path("again.png")).find("kept"), std::string::npos);
        EXPECT_TRUE(ReadPng("again.png").rgba == expected.rgba);
    }
    ASSERT_EQ(Emblem({"convert", "-p", "1", "-o", "wide.png", "icon.icns"}).status, 0);
    const Png narrowed = ReadPng("wide.png");
    ASSERT_EQ(narrowed.rgba.size(), 32u * 32 * 4) << "16-bit samples are written as 8-bit ones";
    EXPECT_EQ(narrowed.rgba[0], 0x80);
    EXPECT_EQ(narrowed.rgba[2], 0x33);
}

}  // namespace
