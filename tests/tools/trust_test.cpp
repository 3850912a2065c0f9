// What the command writes and lists is what it checked: payloads passed on
// only whole and valid, listings that refuse what a load refuses, pictures
// chosen and named by their own size, every input protected, nothing made
// outside the folder it was given.
#include <gtest/gtest.h>

#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>
#include <zlib.h>

#include "tests/support/command_runner.h"
#include "tests/support/platform_test.h"

namespace {

using icns::Bytes;
using icns::PngChunk;
using icns::Writer;
using testing_support::Outcome;
using testing_support::ReadFile;

using TrustTest = testing_support::CommandTest;

Bytes Argb(int width, int height, uint8_t seed)
{
    Bytes argb(size_t(width) * height * 4);
    for (size_t i = 0; i < argb.size(); i++)
        argb[i] = i % 4 == 0 ? 0xFF : uint8_t(i * seed + i / 97);
    return argb;
}

Bytes Inflated(const Bytes &stream, size_t size)
{
    Bytes out(size);
    uLongf made = size;
    EXPECT_EQ(uncompress(out.data(), &made, stream.data(), uLong(stream.size())), Z_OK);
    return out;
}

std::string Text(const Bytes &bytes)
{
    return std::string(bytes.begin(), bytes.end());
}

// Each payload the class decodes to its picture, though a strict reader
// would refuse it or show another picture, is encoded again: the file
// written is whole, valid and of the class's pixels. Only the valid one is
// written as it is.
TEST_F(TrustTest, APngPayloadIsPassedOnOnlyWholeAndValid)
{
    const int side = 32;
    const Bytes payload = icns::EncodePngFromArgb(side, side, Argb(side, side, 3));
    const std::vector<PngChunk> good = icns::SplitPng(payload);  // IHDR, IDAT, IEND
    ASSERT_EQ(good.size(), 3u);
    const Bytes rows = Inflated(good[1].data, size_t(side) * (1 + side * 4));
    const struct {
        const char *what;
        std::function<void(std::vector<PngChunk> &, Bytes &tail)> change;
    } cases[] = {
        {"the only IDAT's CRC wrong", [](auto &c, auto &) { c[1].crc = 1; }},
        {"IEND's CRC wrong", [](auto &c, auto &) { c[2].crc = 1; }},
        {"no IEND", [](auto &c, auto &) { c.pop_back(); }},
        {"junk after IDAT", [](auto &c, auto &tail) { c.pop_back(); tail = {'j', 'u', 'n', 'k'}; }},
        {"180 bytes after IEND", [](auto &, auto &tail) { tail.assign(180, 0xAA); }},
        {"a tEXt with a bad CRC after IDAT", [](auto &c, auto &) { c.insert(c.begin() + 2, PngChunk{"tEXt", {'a', 0, 'b'}, {}, 9}); }},
        {"an unknown critical chunk after IDAT", [](auto &c, auto &) { c.insert(c.begin() + 2, PngChunk{"CrIt", {1}, {}, {}}); }},
        {"a stream that inflates to 64 MiB more than the rows",
         [&](auto &c, auto &) {
             Bytes bomb = rows;
             bomb.resize(rows.size() + (size_t(64) << 20));
             c[1].data = icns::ZlibStream(bomb);
         }},
        {"an animation whose frame is not the default image",
         [&](auto &c, auto &) {
             Bytes frame = {0, 0, 0, 0, 0, 0, 0, 32, 0, 0, 0, 32, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 1, 0, 0};
             c.insert(c.begin() + 1, PngChunk{"acTL", {0, 0, 0, 1, 0, 0, 0, 0}, {}, {}});
             c.insert(c.end() - 1, PngChunk{"fcTL", frame, {}, {}});
             Bytes blue = {0, 0, 0, 1};
             const Bytes other = icns::ZlibStream(Bytes(rows.size(), 0x20));
             blue.insert(blue.end(), other.begin(), other.end());
             c.insert(c.end() - 1, PngChunk{"fdAT", blue, {}, {}});
         }},
    };
    // The class's pixels, from the valid payload written as it is.
    dir.Write("good.icns", Writer().Element("ic11", payload).Build());
    ASSERT_EQ(Emblem({"convert", "-o", "good.png", "good.icns"}).status, 0);
    EXPECT_TRUE(ReadFile(dir.Path("good.png")) == Text(payload));
    const testing_support::Png expected = ReadPng("good.png");
    ASSERT_EQ(expected.rgba.size(), size_t(side) * side * 4);
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<PngChunk> chunks = good;
        Bytes crafted;
        c.change(chunks, crafted);
        Bytes changed = icns::JoinPng(chunks);
        changed.insert(changed.end(), crafted.begin(), crafted.end());
        dir.Write("crafted.icns", Writer().Element("ic11", changed).Build());
        std::filesystem::remove(dir.Path("out.png"));
        const Outcome run = Emblem({"convert", "-o", "out.png", "crafted.icns"});
        ASSERT_EQ(run.status, 0) << run.err;
        EXPECT_FALSE(ReadFile(dir.Path("out.png")) == Text(changed));
        EXPECT_TRUE(ReadPng("out.png").rgba == expected.rgba);
    }
}

// A header-only listing refuses what a whole load refuses from the file's
// structure: a mask cut short by the file's end, a mask shorter than its
// picture; -v says when the file's length is not its header's.
TEST_F(TrustTest, AListingRefusesWhatALoadRefuses)
{
    const Bytes channels = icns::EncodeChannels(Argb(32, 32, 5), false);
    const Bytes whole = Writer().Element("il32", channels).Element("l8mk", Bytes(1024, 0x80)).Build();
    dir.Write("cut.icns", Bytes(whole.begin(), whole.end() - 500));
    const Outcome cut = Emblem({"info", "-v", "cut.icns"});
    EXPECT_EQ(cut.status, 1);
    EXPECT_NE(cut.out.find("0  il32  failed (error 2007)"), std::string::npos) << cut.out;
    const Outcome json = Emblem({"info", "--json", "cut.icns"});
    EXPECT_NE(json.out.find("{\"code\": 2007, \"message\": \"Not enough data\"}, \"type\": \"il32\", \"format\": null"), std::string::npos)
        << json.out << "a failed picture keeps its type";
    EXPECT_NE(cut.out.find("its header gives " + std::to_string(whole.size()) + " bytes, the file holds " +
                           std::to_string(whole.size() - 500) + ": cut short"),
              std::string::npos)
        << cut.out;

    dir.Write("short.icns",
              Writer().Element("is32", icns::EncodeChannels(Argb(16, 16, 7), false)).Element("s8mk", Bytes(100, 1)).Build());
    const Outcome shortMask = Emblem({"info", "-v", "short.icns"});
    EXPECT_EQ(shortMask.status, 1);
    EXPECT_NE(shortMask.err.find("(error 2008): the 8-bit mask holds fewer bytes than the picture has pixels"), std::string::npos)
        << shortMask.err;

    Bytes trailing = Writer().Element("ics#", Bytes(64, 1)).Build();
    trailing.insert(trailing.end(), 5, 0);
    dir.Write("trailing.icns", trailing);
    const Outcome after = Emblem({"info", "-v", "trailing.icns"});
    EXPECT_EQ(after.status, 0);
    EXPECT_NE(after.out.find(": 5 bytes after that length"), std::string::npos) << after.out;
}

// A PNG of its own size inside a kind is that size for every choice and
// name: the largest is the picture of most pixels, an iconset slot holds
// only a picture of its size.
TEST_F(TrustTest, PicturesOfTheirOwnSizeAreChosenAndNamedByIt)
{
    dir.Write("free.icns", Writer()
                               .Element("ic07", icns::EncodePngFromArgb(100, 10, Argb(100, 10, 9)))
                               .Element("ic12", icns::EncodePngFromArgb(64, 64, Argb(64, 64, 11)))
                               .Build());
    ASSERT_EQ(Emblem({"convert", "free.icns"}).status, 0);
    EXPECT_EQ(ReadPng("free-32x32@2x.png").width, 64u) << "64 x 64 is larger than 100 x 10";
    ASSERT_EQ(Emblem({"convert", "--all", "-o", "all/", "free.icns"}).status, 0);
    EXPECT_EQ(ReadPng("all/free-100x10.png").height, 10u);
    EXPECT_FALSE(std::filesystem::exists(dir.Path("all/free-128x128.png")));
    ASSERT_EQ(Emblem({"convert", "--size", "100x10", "-o", "size.png", "free.icns"}).status, 0);
    EXPECT_EQ(ReadPng("size.png").width, 100u);
    EXPECT_EQ(Emblem({"convert", "--size", "128", "-o", "none.png", "free.icns"}).status, 1);
    EXPECT_FALSE(std::filesystem::exists(dir.Path("none.png")));
    ASSERT_EQ(Emblem({"convert", "--iconset", "free.iconset", "free.icns"}).status, 0);
    EXPECT_FALSE(std::filesystem::exists(dir.Path("free.iconset/icon_128x128.png")));
    EXPECT_EQ(ReadPng("free.iconset/icon_32x32@2x.png").width, 64u);
}

// Salvage recovers the newer kinds too, numbered as they are once the
// damaged element is cut away; the default choice gives way to the next
// best picture where the largest does not load, --largest does not.
TEST_F(TrustTest, DamageCostsOnlyWhatIsDamaged)
{
    Writer modern;
    int side = 8;
    for (const char *type : {"ic12", "ic07", "ic13", "ic08", "ic10"}) {
        modern.Element(type, icns::EncodePngFromArgb(side, side, Argb(side, side, uint8_t(side))));
        side += 2;
    }
    dir.Write("modern.icns", modern.Header("ICN#", 0).Build());
    const Outcome info = Emblem({"info", "modern.icns"});
    EXPECT_EQ(info.status, 1);
    EXPECT_NE(info.out.find("damaged; 5 pictures before the damage"), std::string::npos) << info.out;
    EXPECT_EQ(Emblem({"convert", "--all", "--numbered", "-o", "out/", "modern.icns"}).status, 1);
    // ic08 is of the classic types, numbered first.
    const unsigned sides[] = {14, 8, 10, 12, 16};
    for (int picture = 0; picture < 5; picture++)
        EXPECT_EQ(ReadPng(std::string("out/modern-").append(std::to_string(picture)).append(".png")).width, sides[picture]);

    const Bytes whole = Writer()
                            .Element("ics#", Bytes(64, 0x0F))
                            .Element("ic07", icns::EncodePngFromArgb(128, 128, Argb(128, 128, 13)))
                            .Build();
    dir.Write("cut.icns", Bytes(whole.begin(), whole.end() - 100));
    const Outcome fallback = Emblem({"convert", "-o", "best.png", "cut.icns"});
    EXPECT_EQ(fallback.status, 1);
    EXPECT_EQ(fallback.err, "emblem: cut.icns: picture 1: Not enough data (error 2007); trying picture 0 instead\n");
    EXPECT_EQ(ReadPng("best.png").width, 16u);
    const Outcome largest = Emblem({"convert", "--largest", "-o", "largest.png", "cut.icns"});
    EXPECT_EQ(largest.status, 1);
    EXPECT_FALSE(std::filesystem::exists(dir.Path("largest.png")));

    // A PNG whose header loads but whose palette the class refuses is
    // neither copied nor chosen: info and convert agree, and the next
    // picture is written.
    std::vector<icns::PngChunk> chunks = icns::SplitPng(icns::EncodePngFromArgb(128, 128, Argb(128, 128, 13)));
    chunks.insert(chunks.begin() + 1, icns::PngChunk{"PLTE", Bytes(5, 1), {}, {}});
    dir.Write("palette.icns", Writer().Element("ics#", Bytes(64, 0x0F)).Element("ic07", icns::JoinPng(chunks)).Build());
    const Outcome checked = Emblem({"info", "--check", "palette.icns"});
    EXPECT_EQ(checked.status, 1);
    EXPECT_NE(checked.err.find("palette.icns: picture 1: Invalid data (error 2008)"), std::string::npos) << checked.err;
    const Outcome chosen = Emblem({"convert", "-o", "chosen.png", "palette.icns"});
    EXPECT_EQ(chosen.status, 1);
    EXPECT_EQ(chosen.err, "emblem: palette.icns: picture 1: Invalid data (error 2008); trying picture 0 instead\n");
    EXPECT_EQ(ReadPng("chosen.png").width, 16u);
}

// A stream is read once: its failures are told from what was read, never
// by opening it again (a FIFO would wait for another writer).
TEST_F(TrustTest, AStreamIsNeverOpenedAgain)
{
    dir.Write("damaged.icns", Writer().Element("ics#", Bytes(10, 0)).Build());
    const std::string emblem = "cd " + dir.Path("") + " && timeout 60 " + testing_support::ShellCommand(EMBLEM_COMMAND);
    ASSERT_EQ(mkfifo(dir.Path("fifo").c_str(), 0600), 0);
    const std::string fifo = "cd " + dir.Path("") + " && (cat damaged.icns > fifo &) && " + emblem + " info fifo 2> fifo.err";
    EXPECT_EQ(WEXITSTATUS(std::system(fifo.c_str())), 1) << "not timed out";
    EXPECT_NE(ReadFile(dir.Path("fifo.err")).find("fifo: picture 0: Invalid data (error 2008)"), std::string::npos);
    EXPECT_EQ(WEXITSTATUS(std::system((emblem + " info - < damaged.icns 2> stdin.err").c_str())), 1);
    EXPECT_EQ(ReadFile(dir.Path("stdin.err")), "emblem: standard input: picture 0: Invalid data (error 2008)\n");
    const std::string substituted = "bash -c '" + emblem + " info <(cat damaged.icns) 2> substituted.err'";
    EXPECT_EQ(WEXITSTATUS(std::system(substituted.c_str())), 1);
    EXPECT_NE(ReadFile(dir.Path("substituted.err")).find("Invalid data (error 2008)"), std::string::npos);
}

// Standard input and output are compared with the outputs and inputs as
// named files are: neither case writes a byte.
TEST_F(TrustTest, StandardInputIsAnInputLikeAnyFile)
{
    const Bytes icon = Writer().Element("ics#", Bytes(64, 0x0F)).Build();
    dir.Write("x.icns", icon);
    const std::string emblem = "cd " + dir.Path("") + " && " + testing_support::ShellCommand(EMBLEM_COMMAND);
    EXPECT_EQ(WEXITSTATUS(std::system((emblem + " convert -o x.icns - < x.icns 2> replace.err").c_str())), 1);
    EXPECT_NE(ReadFile(dir.Path("replace.err")).find("x.icns is the input standard input"), std::string::npos);
    EXPECT_EQ(WEXITSTATUS(std::system((emblem + " convert -o - - < x.icns >> x.icns 2> append.err").c_str())), 1);
    EXPECT_NE(ReadFile(dir.Path("append.err")).find("standard output is the input standard input"), std::string::npos);
    EXPECT_TRUE(ReadFile(dir.Path("x.icns")) == Text(icon));
    EXPECT_EQ(WEXITSTATUS(std::system((emblem + " info - < x.icns > listed.out").c_str())), 0);
    EXPECT_EQ(ReadFile(dir.Path("listed.out")).rfind("standard input: 1 picture\n", 0), 0u) << "named so in the table too";
}

// --keep-paths mirrors an input's folder beneath DIR only: its root and
// ".." are dropped, and no link inside DIR leads out of it.
TEST_F(TrustTest, KeptPathsStayBeneathTheFolder)
{
    namespace fs = std::filesystem;
    fs::create_directories(dir.Path("work/deep"));
    fs::create_directories(dir.Path("src"));
    dir.Write("src/idle.icns", Writer().Element("ics#", Bytes(64, 0x0F)).Build());
    const Outcome run = testing_support::RunEmblem(dir.Path("work/deep"), {"convert", "-v", "--keep-paths", "-o", "out/", "../../src/idle.icns"});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_NE(run.err.find("dropped from the folder kept beneath out/"), std::string::npos) << run.err;
    EXPECT_EQ(ReadPng("work/deep/out/src/idle-16x16.png").width, 16u);
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.Path("src")), fs::directory_iterator()), 1) << "only the input there";

    const std::string absolute = dir.Path("src/idle.icns");
    ASSERT_EQ(testing_support::RunEmblem(dir.Path("work"), {"convert", "--keep-paths", "-o", "abs/", absolute}).status, 0);
    EXPECT_EQ(ReadPng("work/abs/" + fs::path(absolute).parent_path().relative_path().string() + "/idle-16x16.png").width, 16u);

    fs::create_directories(dir.Path("elsewhere"));
    fs::create_directories(dir.Path("work/linked"));
    fs::create_directory_symlink("../../elsewhere", dir.Path("work/linked/src"));
    const Outcome linked = testing_support::RunEmblem(dir.Path("work"), {"convert", "--keep-paths", "-o", "linked", "../src/idle.icns"});
    EXPECT_EQ(linked.status, 1);
    EXPECT_EQ(linked.err, "emblem: cannot make directory linked/src: it is a symbolic link, not followed beneath linked\n");
    EXPECT_TRUE(fs::is_empty(dir.Path("elsewhere")));
}

}  // namespace
