// emblem create as a user runs it: from iconsets, PNG files, icns files and
// one master, the result read back by the class, and every refusal with its
// message and nothing written.
#include <gtest/gtest.h>

#include <filesystem>

#include "tests/support/command_runner.h"
#include "tests/support/strict_png.h"
#include "tests/support/written_icns.h"

namespace {

using icns::Bytes;
using testing_support::CommandTest;
using testing_support::Outcome;
using testing_support::ReadElements;
using testing_support::TypesOf;

class CreateTest : public CommandTest {
protected:
    std::string Png(const std::string &name, uint32_t size, unsigned seed = 1)
    {
        return dir.Write(name, icns::EncodePngFromArgb(int(size), int(size), testing_support::IconPixels(size, size, seed)));
    }
    std::vector<testing_support::WrittenElement> Elements(const std::string &name)
    {
        return ReadElements(testing_support::ReadFileBytes(dir.Path(name)));
    }
    std::string Types(const std::string &name) { return TypesOf(Elements(name)); }
};

// convert --iconset, create from that iconset, convert --iconset again:
// the same PNG files, byte for byte (the sample's every one), and the PNG
// elements written are the iconset's PNG files as they are.
TEST_F(CreateTest, AnIconsetRoundTrips)
{
    std::vector<std::string> files = {EMBLEM_SOURCE_DIR "/examples/sample.icns", PEER_FIXTURES "/iconutil-layout.icns",
                                      PEER_FIXTURES "/pillow.icns"};
    for (const std::string &file : files) {
        const std::string stem = std::filesystem::path(file).stem().string();
        SCOPED_TRACE(stem);
        ASSERT_EQ(Emblem({"convert", "--iconset", file, "-o", "first/"}).status, 0);
        const Outcome create = Emblem({"create", "first/" + stem + ".iconset"});
        ASSERT_EQ(create.status, 0) << create.err;
        ASSERT_TRUE(std::filesystem::exists(dir.Path("first/" + stem + ".icns"))) << "beside the iconset, as iconutil does";
        ASSERT_EQ(Emblem({"convert", "--iconset", "first/" + stem + ".icns", "-o", "second/"}).status, 0);
        const std::map<std::string, std::string> pngKinds = {{"ic07", "icon_128x128.png"}, {"ic08", "icon_256x256.png"},
                                                             {"ic09", "icon_512x512.png"}, {"ic10", "icon_512x512@2x.png"},
                                                             {"ic11", "icon_16x16@2x.png"}, {"ic12", "icon_32x32@2x.png"},
                                                             {"ic13", "icon_128x128@2x.png"}, {"ic14", "icon_256x256@2x.png"}};
        // 16 and 32 at scale 1 have no PNG kind every reader shows: a PNG
        // there is encoded again, to the same pixels.
        size_t compared = 0;
        for (const auto &entry : std::filesystem::directory_iterator(dir.Path("first/" + stem + ".iconset"))) {
            const std::string name = entry.path().filename().string();
            SCOPED_TRACE(name);
            const std::string again = dir.Path("second/" + stem + ".iconset/" + name);
            if (name == "icon_16x16.png" || name == "icon_32x32.png")
                EXPECT_EQ(testing_support::ReadPng(entry.path().string()).rgba, testing_support::ReadPng(again).rgba);
            else
                EXPECT_EQ(testing_support::ReadFile(entry.path().string()), testing_support::ReadFile(again));
            compared++;
        }
        EXPECT_GE(compared, 5u);
        for (const auto &element : Elements("first/" + stem + ".icns"))
            if (pngKinds.count(element.type)) {
                const Bytes png = testing_support::ReadFileBytes(dir.Path("first/" + stem + ".iconset/" + pngKinds.at(element.type)));
                EXPECT_EQ(element.payload, png) << element.type << ": the iconset's PNG as it is";
            }
    }
}

TEST_F(CreateTest, PngFilesByTheirSizeAndName)
{
    Png("small.png", 16);
    Png("big@2x.png", 64);
    Png("icon_16x16@2x.png", 32);
    const Outcome run = Emblem({"create", "-o", "out.icns", "small.png", "big@2x.png", "icon_16x16@2x.png"});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(Types("out.icns"), "TOC is32 s8mk ic04 ic11 ic12");
    ASSERT_EQ(Emblem({"create", "--profile", "modern", "--no-toc", "-o", "modern.icns", "small.png", "big@2x.png"}).status, 0);
    EXPECT_EQ(Types("modern.icns"), "ic04 ic12");
    ASSERT_EQ(Emblem({"create", "--profile", "legacy", "-o", "legacy.icns", "small.png"}).status, 0);
    EXPECT_EQ(Types("legacy.icns"), "TOC ics# ics4 ics8 is32 s8mk ic04");
}

// PNGs of every colour type and depth reach the class as the PNG datatype
// gives them: each picture written reads back as a strict reader decodes
// the PNG.
TEST_F(CreateTest, EveryKindOfPngIsRead)
{
    const uint32_t side = 32;
    Bytes grey(side * side), greyAlpha16(side * side * 4), rgb(side * side * 3), indexes(side * side);
    for (uint32_t i = 0; i < side * side; i++) {
        grey[i] = uint8_t(i * 7);
        for (int k = 0; k < 4; k++)
            greyAlpha16[i * 4 + k] = uint8_t(i * (k + 3));
        for (int k = 0; k < 3; k++)
            rgb[i * 3 + k] = uint8_t(i * (k + 1));
        indexes[i] = uint8_t(i % 4);
    }
    const struct {
        const char *what;
        icns::PngImage image;
    } cases[] = {
        {"grey", {int(side), int(side), 0, 8, grey, {}, {}}},
        {"grey and alpha, 16-bit", {int(side), int(side), 4, 16, greyAlpha16, {}, {}}},
        {"RGB", {int(side), int(side), 2, 8, rgb, {}, {}}},
        {"a palette with transparency", {int(side), int(side), 3, 8, indexes, {{{1, 2, 3}}, {{200, 0, 0}}, {{0, 90, 0}}, {{9, 9, 250}}}, {0, 128}}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        const Bytes png = icns::EncodePng(c.image);
        dir.Write("in.png", png);
        const Outcome run = Emblem({"create", "-o", "out.icns", "in.png"});
        ASSERT_EQ(run.status, 0) << run.err;
        uint32_t width = 0, height = 0;
        std::string why;
        const Bytes expected = testing_support::DecodePngStrictly(png.data(), png.size(), &width, &height, &why);
        ASSERT_EQ(why, "");
        ASSERT_EQ(Emblem({"convert", "--type", "il32", "-o", "back.png", "out.icns"}).status, 0);
        EXPECT_EQ(ReadPng("back.png").rgba, expected);
    }
}

// --from makes every size of the profile from one picture, none larger
// unless --upscale, and says which it left out; --resize fills what was not
// given from the nearest larger picture and keeps what was.
TEST_F(CreateTest, SizesMadeFromLargerPictures)
{
    Png("master.png", 1024);
    Outcome run = Emblem({"create", "--from", "master.png", "-o", "all.icns"});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(Types("all.icns"), "TOC is32 s8mk il32 l8mk ih32 h8mk it32 t8mk ic04 ic05 ic11 ic12 ic07 ic08 ic13 ic09 ic14 ic10");
    EXPECT_EQ(Elements("all.icns").back().payload, testing_support::ReadFileBytes(dir.Path("master.png")))
        << "the master itself in ic10";

    Png("half.png", 512);
    run = Emblem({"create", "--from", "half.png", "-o", "half.icns"});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.err, "emblem: half.icns: 1024x1024 left out: no picture given is that large (--upscale makes it)\n");
    EXPECT_EQ(Types("half.icns"), "TOC is32 s8mk il32 l8mk ih32 h8mk it32 t8mk ic04 ic05 ic11 ic12 ic07 ic08 ic13 ic09 ic14");
    run = Emblem({"create", "--from", "half.png", "--upscale", "-o", "up.icns"});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(Elements("up.icns").size(), 19u) << "ic10 too";

    Png("sixteen.png", 16, 9);
    run = Emblem({"create", "--resize", "--profile", "modern", "-o", "resized.icns", "half.png", "sixteen.png"});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(Types("resized.icns"), "TOC ic04 ic05 ic11 ic12 ic07 ic08 ic13 ic09 ic14");
    ASSERT_EQ(Emblem({"convert", "--type", "ic04", "-o", "16.png", "resized.icns"}).status, 0);
    EXPECT_EQ(ReadPng("16.png").rgba, testing_support::ArgbToRgba(testing_support::IconPixels(16, 16, 9))) << "the 16 given, not made";
}

// An icns file written again keeps its pictures (PNG payloads as they are)
// and its other elements, with the kinds the profile adds; a dark family
// goes nested.
TEST_F(CreateTest, IcnsFilesAreWrittenAgain)
{
    const Bytes png128 = icns::EncodePngFromArgb(128, 128, testing_support::IconPixels(128, 128, 2));
    const Bytes version = {0, 0, 0x2A, 0};
    dir.Write("in.icns", icns::Writer().Element("ic07", png128).Element("icnV", version).Element("name", {'A', 'p', 'p'}).Build());
    Png("dark.png", 128, 5);
    const Outcome run = Emblem({"create", "--profile", "legacy", "--resize", "--dark", "dark.png", "-o", "out.icns", "in.icns"});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(Types("out.icns"),
              "TOC ics# ics4 ics8 is32 s8mk ICN# icl4 icl8 il32 l8mk ich# ich4 ich8 ih32 h8mk it32 t8mk ic04 ic05 ic11 ic12 ic07 "
              "icnV name dark [ics# ics4 ics8 is32 s8mk ICN# icl4 icl8 il32 l8mk ich# ich4 ich8 ih32 h8mk it32 t8mk ic04 ic05 ic11 "
              "ic12 ic07]");
    for (const auto &element : Elements("out.icns")) {
        if (element.type == "ic07") {
            EXPECT_EQ(element.payload, png128);
        }
        if (element.type == "icnV") {
            EXPECT_EQ(element.payload, version);
        }
    }
}

TEST_F(CreateTest, StandardOutputTakesTheFile)
{
    Png("small.png", 16);
    ASSERT_EQ(Emblem({"create", "-o", "file.icns", "small.png"}).status, 0);
    testing_support::RunOptions options;
    options.outputPath = dir.Path("piped.icns");
    ASSERT_EQ(Emblem({"create", "-o", "-", "small.png"}, options).status, 0);
    EXPECT_EQ(testing_support::ReadFile(dir.Path("piped.icns")), testing_support::ReadFile(dir.Path("file.icns")));
}

// What cannot be made is refused with one line and nothing written.
TEST_F(CreateTest, BadInputIsRefusedAndNothingWritten)
{
    Png("a.png", 16);
    Png("b.png", 16, 2);
    Png("twenty.png", 20);
    Png("huge.png", 2048);
    dir.Write("text.png", Bytes{'h', 'e', 'l', 'l', 'o'});
    Bytes bomb = icns::EncodePngFromArgb(1, 1, Bytes(4, 0));
    bomb[16] = bomb[20] = 0x7F;  // IHDR claiming 2 billion a side
    dir.Write("bomb.png", bomb);
    std::filesystem::create_directory(dir.Path("empty.iconset"));
    std::filesystem::create_directory(dir.Path("odd.iconset"));
    Png("odd.iconset/picture.png", 16);
    const struct {
        std::vector<std::string> args;
        int status;
        std::string message;
    } cases[] = {
        {{"text.png"}, 1, "emblem: text.png: neither a PNG nor an icns file\n"},
        {{"huge.png"}, 1, "emblem: huge.png: 2048x2048 pixels, larger than any icns element (1024x1024); --resize or --from makes the sizes from it\n"},
        {{"bomb.png", "--resize"}, 1, "emblem: bomb.png: a PNG of 2130706433x2130706433 pixels, larger than any icon is made from; nothing was read of it\n"},
        {{"a.png", "b.png"}, 1, "emblem: a.png and b.png are both 16x16: give one picture for each size\n"},
        {{"a.png", "a.png"}, 1, "emblem: a.png is given twice\n"},
        {{"twenty.png"}, 1, "emblem: twenty.png: 20x20 is no size an element of the every profile holds; the sizes that fit: 16x16, 32x32, 48x48, 128x128, 256x256, 512x512, 1024x1024; at twice the scale 16x16@2x, 32x32@2x, 128x128@2x, 256x256@2x (--resize makes them from a larger picture)\n"},
        {{"empty.iconset"}, 1, "emblem: empty.iconset: an empty iconset: no icon_WxH.png in it\n"},
        {{"odd.iconset"}, 1, "emblem: odd.iconset/picture.png: not a name of an iconset (icon_16x16.png, icon_16x16@2x.png, ... icon_512x512@2x.png)\n"},
        {{"--from", "a.icns"}, 1, "emblem: a.icns: No such file or directory\n"},
        {{"a.png", "-o", "a.png"}, 1, "emblem: a.png is the input a.png; nothing was written\n"},
    };
    for (const auto &c : cases) {
        std::vector<std::string> args = {"create"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        if (std::find(c.args.begin(), c.args.end(), "-o") == c.args.end())
            args.insert(args.end(), {"-o", "out.icns"});
        SCOPED_TRACE(args[1]);
        const Outcome run = Emblem(args);
        EXPECT_EQ(run.status, c.status);
        EXPECT_EQ(run.err, c.message);
        EXPECT_FALSE(std::filesystem::exists(dir.Path("out.icns")));
        EXPECT_EQ(testing_support::ReadFile(dir.Path("a.png")).size(), icns::EncodePngFromArgb(16, 16, testing_support::IconPixels(16, 16, 1)).size());
    }
    EXPECT_EQ(Emblem({"create", "a.png"}).status, 2) << "no -o, and no iconset to name it";
    EXPECT_EQ(Emblem({"create", "--upscale", "-o", "out.icns", "a.png"}).status, 2);
}

}  // namespace
