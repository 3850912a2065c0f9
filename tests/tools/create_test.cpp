// emblem create as a user runs it: from iconsets, PNG files, icns files and
// one master, the result read back by the class, and every refusal with its
// message and nothing written.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sys/stat.h>

#include "tests/support/classic_icon_fixtures.h"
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
    EXPECT_EQ(run.err, "emblem: out.icns: holds 4 of the 11 sizes: --resize makes the other 7\n");
    EXPECT_EQ(Types("out.icns"), "TOC is32 s8mk il32 l8mk ic04 ic05 ic11 ic12");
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
    EXPECT_EQ(run.err, "emblem: half.icns: 1024x1024 left out: no picture is that large (--upscale)\n");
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

// A PNG fills every slot of its pixels as it is, as an iconset names the
// same pixels twice; a picture given for a slot itself keeps it. Several
// PNG files that leave sizes empty say so once.
TEST_F(CreateTest, APictureFillsEverySlotOfItsPixels)
{
    Png("16.png", 16);
    Png("32.png", 32, 2);
    Png("64.png", 64, 3);
    Png("512.png", 512, 4);
    Png("1024.png", 1024, 5);
    Png("icon_16x16@2x.png", 32, 6);
    const struct {
        std::vector<std::string> inputs;
        std::string types;
        std::string said;
    } cases[] = {
        {{"16.png", "64.png"}, "TOC is32 s8mk ic04 ic12", "holds 16x16 and 32x32@2x only: --resize makes the other 9 sizes"},
        {{"1024.png", "512.png"}, "TOC ic09 ic14 ic10", "holds 3 of the 11 sizes: --resize makes the other 8"},
        {{"16.png", "32.png"}, "TOC is32 s8mk il32 l8mk ic04 ic05 ic11", "holds 3 of the 11 sizes: --resize makes the other 8"},
        {{"32.png", "icon_16x16@2x.png"}, "TOC il32 l8mk ic05 ic11", "holds 32x32 and 16x16@2x only: --resize makes the other 9 sizes"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.inputs[1]);
        std::vector<std::string> args = {"create", "-o", "out.icns"};
        args.insert(args.end(), c.inputs.begin(), c.inputs.end());
        const Outcome run = Emblem(args);
        ASSERT_EQ(run.status, 0) << run.err;
        EXPECT_EQ(run.err, "emblem: out.icns: " + c.said + "\n");
        EXPECT_EQ(Types("out.icns"), c.types);
    }
    // Each element holds the file given for it, byte for byte where a PNG is stored.
    ASSERT_EQ(Emblem({"create", "-o", "out.icns", "512.png", "32.png", "icon_16x16@2x.png"}).status, 0);
    for (const auto &element : Elements("out.icns")) {
        if (element.type == "ic09" || element.type == "ic14") {
            EXPECT_EQ(element.payload, testing_support::ReadFileBytes(dir.Path("512.png"))) << element.type;
        } else if (element.type == "ic11") {
            EXPECT_EQ(element.payload, testing_support::ReadFileBytes(dir.Path("icon_16x16@2x.png")));
        }
    }
    ASSERT_EQ(Emblem({"convert", "--type", "il32", "-o", "il32.png", "out.icns"}).status, 0);
    EXPECT_EQ(ReadPng("il32.png").rgba, testing_support::ArgbToRgba(testing_support::IconPixels(32, 32, 2)));
    Png("b@2x.png", 64, 8);
    EXPECT_EQ(Emblem({"create", "-o", "twice.icns", "b@2x.png", "64.png"}).err,
              "emblem: b@2x.png and 64.png are both 32x32@2x: one picture a size\n");
    EXPECT_FALSE(std::filesystem::exists(dir.Path("twice.icns")));
}

// A folder of PNGs in every layout people make: an iconset by its names,
// an Xcode asset catalogue by its Contents.json, icon-gen's and any other
// folder by their pixels; what was taken by pixels, and names an iconset
// was surely meant to hold, are said.
TEST_F(CreateTest, EveryCommonFolderOfPngsIsTaken)
{
    std::filesystem::create_directory(dir.Path("gen"));
    for (uint32_t side : {16u, 32u, 64u, 128u, 256u, 512u, 1024u})
        Png("gen/" + std::to_string(side) + ".png", side, side);
    Outcome run = Emblem({"create", "gen", "-o", "gen.icns"});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.err, "emblem: gen: not an iconset: took its 7 PNG files by their pixels\n");
    EXPECT_EQ(Types("gen.icns"), "TOC is32 s8mk il32 l8mk it32 t8mk ic04 ic05 ic11 ic12 ic07 ic08 ic13 ic09 ic14 ic10");

    std::filesystem::create_directory(dir.Path("icons"));
    Png("icons/small.png", 16);
    Png("icons/big.png", 128, 2);
    dir.Write("icons/banner.png", icns::EncodePngFromArgb(64, 32, testing_support::IconPixels(64, 32, 3)));
    dir.Write("icons/notes.txt", Bytes{'x'});
    run = Emblem({"create", "icons", "-o", "icons.icns"});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.err, "emblem: icons: not an iconset: took small.png, big.png by their pixels\n");
    EXPECT_EQ(Types("icons.icns"), "TOC is32 s8mk it32 t8mk ic04 ic07");

    // Xcode lists one file for 16x16@2x and 32x32, leaves slots empty, and
    // holds the other idioms' pictures beside.
    std::filesystem::create_directory(dir.Path("AppIcon.appiconset"));
    Png("AppIcon.appiconset/sixteen.png", 16, 4);
    Png("AppIcon.appiconset/double.png", 32, 5);
    Png("AppIcon.appiconset/phone.png", 120, 6);
    const std::string list = R"({"images": [
        {"filename": "sixteen.png", "idiom": "mac", "scale": "1x", "size": "16x16"},
        {"filename": "double.png", "idiom": "mac", "scale": "2x", "size": "16x16"},
        {"filename": "double.png", "idiom": "mac", "scale": "1x", "size": "32x32"},
        {"idiom": "mac", "scale": "2x", "size": "32x32"},
        {"filename": "phone.png", "idiom": "iphone", "scale": "2x", "size": "60x60"}],
        "info": {"author": "xcode", "version": 1}})";
    dir.Write("AppIcon.appiconset/Contents.json", Bytes(list.begin(), list.end()));
    run = Emblem({"create", "AppIcon.appiconset"});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(Types("AppIcon.icns"), "TOC is32 s8mk il32 l8mk ic04 ic05 ic11");
    EXPECT_EQ(Elements("AppIcon.icns").back().payload, testing_support::ReadFileBytes(dir.Path("AppIcon.appiconset/double.png")));

    std::filesystem::create_directory(dir.Path("App.iconset"));
    Png("App.iconset/icon_16x16.png", 16);
    Png("App.iconset/Icon_32x32.png", 32);
    Png("App.iconset/icon_128x128@1x.png", 128);
    Png("App.iconset/icon_32x32@3x.png", 96);
    run = Emblem({"create", "App.iconset"});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.err, "emblem: App.iconset/Icon_32x32.png: not read; name it icon_32x32.png\n"
                       "emblem: App.iconset/icon_128x128@1x.png: not read; name it icon_128x128.png\n"
                       "emblem: App.iconset/icon_32x32@3x.png: not read: an iconset holds @1x and @2x alone\n");
    EXPECT_EQ(Types("App.icns"), "TOC is32 s8mk ic04");
}

// icon_512x512@2x.png and icon_1024x1024.png name one element: of the same
// pixels, in any bytes, either is taken; of others, neither.
TEST_F(CreateTest, TwoNamesOfTheLargestSizeAreOnePicture)
{
    std::filesystem::create_directory(dir.Path("App.iconset"));
    const Bytes png = icns::EncodePngFromArgb(1024, 1024, testing_support::IconPixels(1024, 1024, 1));
    std::vector<icns::PngChunk> chunks = icns::SplitPng(png);
    chunks.insert(chunks.begin() + 1, icns::PngChunk{"tEXt", Bytes{'a', 0, 'b'}, {}, {}});
    dir.Write("App.iconset/icon_512x512@2x.png", png);
    dir.Write("App.iconset/icon_1024x1024.png", icns::JoinPng(chunks));
    Outcome run = Emblem({"create", "-v", "App.iconset"});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_NE(run.err.find("emblem: App.iconset/icon_512x512@2x.png: passed over: the pixels of App.iconset/icon_1024x1024.png\n"),
              std::string::npos) << run.err;
    EXPECT_EQ(Types("App.icns"), "TOC ic10");
    Png("App.iconset/icon_1024x1024.png", 1024, 2);
    run = Emblem({"create", "App.iconset", "-o", "other.icns"});
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err, "emblem: App.iconset/icon_1024x1024.png and App.iconset/icon_512x512@2x.png are both 1024x1024: "
                       "one picture a size\n");
    EXPECT_FALSE(std::filesystem::exists(dir.Path("other.icns")));
}

// Of two sources of one width and depth the first given makes a size, in
// what -v says and in what the write makes alike.
TEST_F(CreateTest, TheSourceSaidIsTheSourceUsed)
{
    Png("b@2x.png", 32, 1);
    Png("a.png", 32, 2);
    const Outcome run = Emblem({"create", "--resize", "-v", "-o", "out.icns", "b@2x.png", "a.png"});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_NE(run.err.find("emblem: out.icns: 16x16: made from b@2x.png\n"), std::string::npos) << run.err;
    ASSERT_EQ(Emblem({"create", "--from", "b@2x.png", "-o", "from.icns"}).status, 0);
    ASSERT_EQ(Emblem({"convert", "--type", "is32", "-o", "made.png", "out.icns"}).status, 0);
    ASSERT_EQ(Emblem({"convert", "--type", "is32", "-o", "from.png", "from.icns"}).status, 0);
    EXPECT_EQ(ReadPng("made.png").rgba, ReadPng("from.png").rgba);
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

// What cannot be made is refused with one line of 80 columns at most, and
// nothing written.
TEST_F(CreateTest, BadInputIsRefusedAndNothingWritten)
{
    Png("a.png", 16);
    Png("b.png", 16, 2);
    Png("ten.png", 10);
    Png("twenty.png", 20);
    Png("forty.png", 48);
    Png("huge.png", 2048);
    dir.Write("wide.png", icns::EncodePngFromArgb(32, 24, testing_support::IconPixels(32, 24, 3)));
    dir.Write("text.png", Bytes{'h', 'e', 'l', 'l', 'o'});
    Bytes bomb = icns::EncodePngFromArgb(1, 1, Bytes(4, 0));
    bomb[16] = bomb[20] = 0x7F;  // IHDR claiming 2 billion a side
    dir.Write("bomb.png", bomb);
    // Cut short: decoded where the writer needs its pixels, stored not at all.
    for (const ULONG size : {16, 256}) {
        const Bytes whole = icns::EncodePngFromArgb(size, size, testing_support::IconPixels(size, size, 3));
        dir.Write("cut" + std::to_string(size) + ".png", Bytes(whole.begin(), whole.begin() + long(whole.size() / 2)));
    }
    // An icns input's damaged pictures, an odd @2x and pictures that fit
    // nothing: each said in a line of 80 columns that names the input.
    std::vector<icns::PngChunk> damaged = icns::SplitPng(icns::EncodePngFromArgb(128, 128, testing_support::IconPixels(128, 128, 2)));
    damaged[1].data[damaged[1].data.size() / 2] ^= 0x55;
    dir.Write("damaged.icns", icns::Writer().Element("ic07", icns::JoinPng(damaged)).Build());
    dir.Write("short.icns", icns::Writer()
                                .Element("is32", icns::EncodeChannels(testing_support::IconPixels(16, 16, 7), false))
                                .Element("s8mk", Bytes(100, 1))
                                .Build());
    dir.Write("odd.icns", icns::Writer().Element("icm#", Bytes(48, 0x33)).Build());
    std::filesystem::create_directory(dir.Path("App.iconset"));
    dir.Write("App.iconset/icon_32x32@2x.png", icns::EncodePngFromArgb(65, 65, testing_support::IconPixels(65, 65, 3)));
    Png("tiny.png", 8);
    dir.Write("logo.svg", Bytes{'<', '?', 'x', 'm', 'l', '?', '>', '\n', '<', 's', 'v', 'g', '/', '>'});
    dir.Write("logo.jpg", Bytes{0xFF, 0xD8, 0xFF, 0xE0, 'J', 'F', 'I', 'F'});
    std::filesystem::create_directory(dir.Path("empty.iconset"));
    std::filesystem::create_directory(dir.Path("nothing"));
    dir.Write("nothing/read.me", Bytes{'x'});
    for (const std::string name : {"Outside", "Broken"}) {
        std::filesystem::create_directory(dir.Path(name + ".appiconset"));
        const std::string list = name == "Broken" ? R"({"images": [)"
                                                  : R"({"images": [{"filename": "../a.png", "idiom": "mac", "scale": "1x", "size": "16x16"}]})";
        dir.Write(name + ".appiconset/Contents.json", Bytes(list.begin(), list.end()));
    }
    std::filesystem::create_directory(dir.Path("Zero.appiconset"));
    std::filesystem::create_symlink("/dev/zero", dir.Path("Zero.appiconset/Contents.json"));
    ASSERT_EQ(::mkfifo(dir.Path("pipe.png").c_str(), 0600), 0);
    std::filesystem::create_directory(dir.Path("piped.iconset"));
    ASSERT_EQ(::mkfifo(dir.Path("piped.iconset/icon_16x16.png").c_str(), 0600), 0);
    const struct {
        std::vector<std::string> args;
        int status;
        std::string message;
    } cases[] = {
        {{"text.png"}, 1, "emblem: text.png: neither a PNG nor an icns file\n"},
        {{"cut16.png"}, 1, "emblem: cut16.png: Not enough data (error 2007)\n"},
        {{"a.png", "cut256.png"}, 1, "emblem: cut256.png: Not enough data (error 2007)\n"},
        {{"huge.png", "a.png"}, 1, "emblem: huge.png: 2048x2048, above 1024x1024 (--resize makes the sizes of it)\n"},
        {{"bomb.png", "--resize"}, 1, "emblem: bomb.png: a PNG of 2130706433x2130706433, above 8192x8192; not decoded\n"},
        {{"a.png", "b.png"}, 1, "emblem: a.png and b.png are both 16x16: one picture a size\n"},
        {{"a.png", "a.png"}, 1, "emblem: a.png is given twice\n"},
        {{"twenty.png", "a.png"}, 1, "emblem: twenty.png: no element is 20x20 (--resize makes smaller ones)\n"},
        {{"ten.png", "a.png"}, 1, "emblem: ten.png: no element is 10x10, nor any smaller\n"},
        {{"--profile", "modern", "forty.png", "a.png"}, 1, "emblem: forty.png: no modern element is 48x48 (--resize makes smaller ones)\n"},
        {{"wide.png"}, 1, "emblem: wide.png is 32x24: an icns picture is square\n"},
        {{"--resize", "--upscale", "wide.png"}, 1, "emblem: wide.png is 32x24: an icns picture is square\n"},
        {{"a.png", "--dark", "wide.png"}, 1, "emblem: wide.png is 32x24: an icns picture is square\n"},
        {{"pipe.png"}, 1, "emblem: pipe.png: not a regular file\n"},
        {{"piped.iconset"}, 1, "emblem: piped.iconset/icon_16x16.png: not a regular file\n"},
        {{"empty.iconset"}, 1, "emblem: empty.iconset: an empty iconset: no icon_WxH.png in it\n"},
        {{"nothing"}, 1, "emblem: nothing: no PNG file in it\n"},
        {{"Outside.appiconset"}, 1, "emblem: Outside.appiconset/Contents.json: ../a.png is not a file of the folder\n"},
        {{"Broken.appiconset"}, 1, "emblem: Broken.appiconset/Contents.json: not JSON (at byte 13)\n"},
        {{"Zero.appiconset"}, 1, "emblem: Zero.appiconset/Contents.json: not a regular file\n"},
        {{"--from", "a.icns"}, 1, "emblem: a.icns: No such file or directory\n"},
        {{"a.png", "-o", "a.png"}, 1, "emblem: a.png is the input a.png; nothing was written\n"},
        {{"a.png", "-o", "missing/out.icns"}, 1, "emblem: cannot write missing/out.icns: No such file or directory\n"},
        {{"a.png", "-o", "a.png/out.icns"}, 1, "emblem: cannot write a.png/out.icns: Not a directory\n"},
        {{"a.png", "b.png", "-o", "sets/"}, 1, "emblem: with several inputs, -o names the file: -o sets/NAME.icns\n"},
        {{"damaged.icns"}, 1, "emblem: damaged.icns: picture 0: Invalid data (error 2008): PNG undecodable\n"},
        {{"short.icns"}, 1, "emblem: short.icns: picture 0: Invalid data (error 2008): mask too short\n"},
        {{"odd.icns"}, 1, "emblem: odd.icns: no picture fits an element of the default profile\n"},
        {{"App.iconset"}, 1, "emblem: App.iconset/icon_32x32@2x.png: @2x, but 65x65 has an odd side\n"},
        {{"tiny.png"}, 1, "emblem: tiny.png: smaller than every size (--upscale makes them)\n"},
        {{"logo.svg"}, 1, "emblem: logo.svg is SVG: make it a PNG first: rsvg-convert -w 1024 -h 1024\n"},
        {{"logo.jpg"}, 1, "emblem: logo.jpg is JPEG: make it a square PNG first\n"},
        {{"missing.png", "-o", "newdir/sub/"}, 1, "emblem: missing.png: No such file or directory\n"},
        {{"a.png", "-o", "b.png"}, 1, "emblem: -o b.png names a picture: create writes an icns file (-o b.icns)\n"},
        {{"a.png", "-o", "Logo.JPG"}, 1, "emblem: -o Logo.JPG names a picture: create writes an icns file (-o Logo.icns)\n"},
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
        EXPECT_LE(c.message.size(), 81u) << "a message fits 80 columns";
        EXPECT_FALSE(std::filesystem::exists(dir.Path("out.icns")));
        EXPECT_FALSE(std::filesystem::exists(dir.Path("sets")));
        EXPECT_FALSE(std::filesystem::exists(dir.Path("newdir"))) << "a folder -o DIR/ made, left behind";
        EXPECT_EQ(testing_support::ReadFile(dir.Path("a.png")).size(), icns::EncodePngFromArgb(16, 16, testing_support::IconPixels(16, 16, 1)).size());
    }
    EXPECT_EQ(Emblem({"create", "a.png"}).status, 2) << "no -o, and no iconset to name it";
    EXPECT_EQ(Emblem({"create", "--upscale", "-o", "out.icns", "a.png", "b.png"}).status, 2);
}

// An icns input is read once: renamed over by another file the moment the
// command has read it, the icon written is still the first file's, its
// pictures and its kept elements alike.
TEST_F(CreateTest, AnIcnsInputIsReadOnce)
{
    // What the process has read is counted by the kernel, which counts an
    // emulator's own reads too.
    if (*EMBLEM_EMULATOR)
        GTEST_SKIP() << "the command's reads are not its own under an emulator";
    auto version = [&](const char *name, unsigned seed) {
        icns::Writer writer;
        for (const ULONG size : {512u, 256u, 128u})
            writer.Element(size == 512 ? "ic09" : size == 256 ? "ic08" : "ic07",
                           icns::EncodePngFromArgb(int(size), int(size), testing_support::IconPixels(size, size, seed)));
        return writer.Element("name", Bytes(name, name + 5)).Build();
    };
    const Bytes first = version("first", 1), second = version("other", 2);
    dir.Write("App.icns", first);
    dir.Write("other.icns", second);
    const std::string input = dir.Path("App.icns");
    bool renamed = false;
    // The whole file read: its bytes counted among what the command read.
    auto readIt = [&](pid_t pid) {
        std::ifstream io("/proc/" + std::to_string(pid) + "/io");
        std::string key;
        unsigned long long value = 0;
        while (io >> key >> value)
            if (key == "rchar:")
                return value >= first.size();
        return false;
    };
    const Outcome made = testing_support::StopAndDo(
        dir.Path(""), {"create", "App.icns", "-o", "out.icns"},
        readIt, [&](pid_t) { std::filesystem::rename(dir.Path("other.icns"), input); }, &renamed);
    ASSERT_TRUE(renamed) << "the command was not seen reading";
    ASSERT_EQ(made.status, 0) << made.err;
    const auto elements = Elements("out.icns");
    ASSERT_EQ(TypesOf(elements), "TOC it32 t8mk ic07 ic08 ic09 name");
    EXPECT_EQ(elements.back().payload, Bytes(first.end() - 5, first.end()));
    EXPECT_EQ(elements[5].payload, ReadElements(first)[0].payload) << "the first file's 512 x 512";
}

// Of an it32 and an ic07 of one picture, the ic07 is the icon: its PNG,
// colour profile and all, is written as it is.
TEST_F(CreateTest, OfTwoPicturesOfOneDepthThePngKeepsItsColours)
{
    const Bytes argb = testing_support::IconPixels(128, 128, 3);
    std::vector<icns::PngChunk> chunks = icns::SplitPng(icns::EncodePngFromArgb(128, 128, argb));
    chunks.insert(chunks.begin() + 1, icns::PngChunk{"gAMA", Bytes{0, 0, 0xB1, 0x8F}, {}, {}});
    const Bytes png = icns::JoinPng(chunks);
    dir.Write("Two.icns", icns::Writer().Element("it32", icns::EncodeChannels(argb, true)).Element("ic07", png).Build());
    const Outcome made = Emblem({"create", "Two.icns", "-o", "out.icns"});
    ASSERT_EQ(made.status, 0) << made.err;
    const auto elements = Elements("out.icns");
    ASSERT_EQ(TypesOf(elements), "TOC it32 t8mk ic07");
    EXPECT_EQ(elements[3].payload, png);
}

// 1024 x 1024 is one slot, ic10, whether it is given as 1024 or 512@2x: a
// whole iconset fills it once, and two pictures of it are two for one size.
// An iconset given as the folder it is, A.iconset/. or "." inside it, names
// the file after itself, beside it or in the folder -o names.
TEST_F(CreateTest, AFolderGivenAsDotIsNamedAfterItself)
{
    std::filesystem::create_directory(dir.Path("A.iconset"));
    Png("A.iconset/icon_16x16.png", 16);
    const Outcome beside = Emblem({"create", "A.iconset/."});
    ASSERT_EQ(beside.status, 0) << beside.err;
    EXPECT_TRUE(std::filesystem::exists(dir.Path("A.icns")));
    const Outcome inside = testing_support::RunEmblem(dir.Path("A.iconset"), {"create", ".", "-o", "../sets/"});
    ASSERT_EQ(inside.status, 0) << inside.err;
    EXPECT_TRUE(std::filesystem::exists(dir.Path("sets/A.icns")));
}

// An animated PNG, alone or in an iconset: its default image is the
// picture, and its frames are said to be left out, without -v.
TEST_F(CreateTest, AnAnimatedPngGivesItsDefaultImage)
{
    const Bytes argb = testing_support::IconPixels(32, 32, 5);
    std::vector<icns::PngChunk> chunks = icns::SplitPng(icns::EncodePngFromArgb(32, 32, argb));
    chunks.insert(chunks.begin() + 1, icns::PngChunk{"acTL", Bytes{0, 0, 0, 2, 0, 0, 0, 0}, {}, {}});
    Bytes frame(26, 0);
    frame[7] = 32, frame[11] = 32, frame[21] = 1, frame[23] = 10;
    chunks.insert(chunks.begin() + 2, icns::PngChunk{"fcTL", frame, {}, {}});
    frame[3] = 1;
    Bytes next = {0, 0, 0, 2};
    next.insert(next.end(), frame.begin(), frame.end());
    chunks.insert(chunks.end() - 1, icns::PngChunk{"fcTL", Bytes(next.begin() + 4, next.end()), {}, {}});
    Bytes data = {0, 0, 0, 3};
    data.insert(data.end(), chunks[3].data.begin(), chunks[3].data.end());
    chunks.insert(chunks.end() - 1, icns::PngChunk{"fdAT", data, {}, {}});
    const Bytes apng = icns::JoinPng(chunks);
    std::filesystem::create_directory(dir.Path("App.iconset"));
    dir.Write("App.iconset/icon_32x32.png", apng);
    dir.Write("anim.png", apng);
    for (const std::string &input : {std::string("anim.png"), std::string("App.iconset")}) {
        SCOPED_TRACE(input);
        const Outcome made = Emblem({"create", input, "-o", "out.icns"});
        ASSERT_EQ(made.status, 0) << made.err;
        const std::string said = (input == "anim.png" ? "anim.png" : "App.iconset/icon_32x32.png") +
                                 std::string(": an animated PNG: its default image taken, its frames left out\n");
        EXPECT_NE(made.err.find("emblem: " + said), std::string::npos) << made.err;
        EXPECT_EQ(made.err.find(said), made.err.rfind(said)) << "said once";
        ASSERT_EQ(Emblem({"convert", "out.icns", "-o", "back.png"}).status, 0);
        EXPECT_EQ(ReadPng("back.png").rgba, testing_support::ArgbToRgba(argb));
    }
}

TEST_F(CreateTest, TheLargestSizeIsOneSlot)
{
    std::filesystem::create_directory(dir.Path("App.iconset"));
    for (uint32_t points : {16u, 32u, 128u, 256u, 512u}) {
        const std::string size = std::to_string(points) + "x" + std::to_string(points);
        Png("App.iconset/icon_" + size + ".png", points, points);
        Png("App.iconset/icon_" + size + "@2x.png", points * 2, points + 1);
    }
    const Outcome run = Emblem({"create", "--resize", "App.iconset"});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(Types("App.icns"), "TOC is32 s8mk il32 l8mk ih32 h8mk it32 t8mk ic04 ic05 ic11 ic12 ic07 ic08 ic13 ic09 ic14 ic10");
    EXPECT_EQ(Elements("App.icns").back().payload, testing_support::ReadFileBytes(dir.Path("App.iconset/icon_512x512@2x.png")));

    Png("logo.png", 1024);
    Png("logo@2x.png", 1024, 2);
    const Outcome both = Emblem({"create", "-o", "out.icns", "logo.png", "logo@2x.png"});
    EXPECT_EQ(both.status, 1);
    EXPECT_EQ(both.err, "emblem: logo.png and logo@2x.png are both 1024x1024: one picture a size\n");
}

// One PNG file alone makes every size of the profile up to its own, as
// --from does; -v says what each size was made from. Several pictures stay
// as given.
TEST_F(CreateTest, OnePictureMakesTheWholeIcon)
{
    Png("logo.png", 1024);
    Png("dark.png", 512, 7);
    Outcome run = Emblem({"create", "logo.png", "-o", "one.icns"});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.err, "");
    ASSERT_EQ(Emblem({"create", "--from", "logo.png", "-o", "from.icns"}).status, 0);
    EXPECT_EQ(testing_support::ReadFile(dir.Path("one.icns")), testing_support::ReadFile(dir.Path("from.icns")));

    run = Emblem({"create", "-v", "logo.png", "--dark", "dark.png", "-o", "both.icns"});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(Types("both.icns"), "TOC is32 s8mk il32 l8mk ih32 h8mk it32 t8mk ic04 ic05 ic11 ic12 ic07 ic08 ic13 ic09 ic14 ic10 dark "
                                  "[is32 s8mk il32 l8mk ih32 h8mk it32 t8mk ic04 ic05 ic11 ic12 ic07 ic08 ic13 ic09 ic14]");
    EXPECT_NE(run.err.find("emblem: both.icns: 1024x1024: logo.png\n"), std::string::npos) << run.err;
    EXPECT_NE(run.err.find("emblem: both.icns: 48x48: made from logo.png\n"), std::string::npos);
    EXPECT_NE(run.err.find("emblem: both.icns: 512x512 (dark): dark.png\n"), std::string::npos);
    EXPECT_NE(run.err.find("emblem: both.icns: 1024x1024 (dark) left out: no picture is that large (--upscale)\n"),
              std::string::npos);

    // A master larger than any element is a source, not a refusal.
    Png("huge.png", 2048, 3);
    run = Emblem({"create", "huge.png", "-o", "huge.icns"});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(Elements("huge.icns").size(), 19u);
    Png("ten.png", 20, 4);
    run = Emblem({"create", "ten.png", "-o", "ten.icns"});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.err, "emblem: ten.icns: 32x32 and up left out: no picture is that large (--upscale)\n");
    EXPECT_EQ(Types("ten.icns"), "TOC is32 s8mk ic04");
    run = Emblem({"create", "--upscale", "ten.png", "-o", "up.icns"});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(Elements("up.icns").size(), 19u);

    Png("small.png", 16);
    ASSERT_EQ(Emblem({"create", "small.png", "logo.png", "-o", "two.icns"}).status, 0);
    EXPECT_EQ(Types("two.icns"), "TOC is32 s8mk ic04 ic10");
}

// An icns file gives the deepest of its pictures of each size: 32-bit
// over 8-bit over 4-bit over one-bit, whatever order the file has them in.
TEST_F(CreateTest, AnIcnsFileGivesItsDeepestPictures)
{
    const std::string sample = EMBLEM_SOURCE_DIR "/examples/sample.icns";
    ASSERT_EQ(Emblem({"create", "--profile", "legacy", sample, "-o", "legacy.icns"}).status, 0);
    // What the default profile leaves out is said in 80 columns.
    std::filesystem::create_directory(dir.Path("examples"));
    std::filesystem::copy_file(sample, dir.Path("examples/sample.icns"));
    const Outcome every = Emblem({"create", "examples/sample.icns", "-o", "every.icns"});
    EXPECT_EQ(every.err, "emblem: examples/sample.icns: icm8 left out: not a size of the default profile\n");
    EXPECT_LE(every.err.size(), 81u);
    for (const char *type : {"is32", "il32", "ih32", "it32"}) {
        SCOPED_TRACE(type);
        ASSERT_EQ(Emblem({"convert", "--type", type, "-o", "given.png", sample}).status, 0);
        ASSERT_EQ(Emblem({"convert", "--type", type, "-o", "written.png", "legacy.icns"}).status, 0);
        EXPECT_EQ(ReadPng("written.png").rgba, ReadPng("given.png").rgba);
    }
    // A classic file of one-bit, 4-bit and 8-bit pictures: 16 colours win
    // over two, 256 over 16, whatever the order.
    const classic::Kind four{"icl4", 32, 32, 4, "ICN#"}, eight{"icl8", 32, 32, 8, "ICN#"};
    const classic::Drawing drawing = classic::Draw(four, 5), deeper = classic::Draw(eight, 6);
    dir.Write("classic.icns",
              icns::Writer().Element("ICN#", classic::PartnerPayload(four, drawing)).Element("icl4", classic::Payload(four, drawing)).Build());
    dir.Write("deeper.icns", icns::Writer()
                                 .Element("ICN#", classic::PartnerPayload(eight, deeper))
                                 .Element("icl4", classic::Payload(four, drawing))
                                 .Element("icl8", classic::Payload(eight, deeper))
                                 .Build());
    const struct {
        const char *file;
        const classic::Kind &kind;
        const classic::Drawing &drawing;
    } cases[] = {{"classic.icns", four, drawing}, {"deeper.icns", eight, deeper}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.file);
        ASSERT_EQ(Emblem({"create", c.file, "-o", "classic-out.icns"}).status, 0);
        ASSERT_EQ(Emblem({"convert", "--type", "ic05", "-o", "classic.png", "classic-out.icns"}).status, 0);
        EXPECT_EQ(ReadPng("classic.png").rgba, classic::ExpectedRgba(c.kind, c.drawing, true));
    }
}

// What an icns input holds besides the pictures the profile has kinds for
// is written as far as it can be and said once: pictures of no kind's size,
// elements of type 0; every other element kept, two of one type both.
// Inputs are told apart by their place, whatever their names say.
TEST_F(CreateTest, AnIcnsInputKeepsWhatItCan)
{
    const Bytes png128 = icns::EncodePngFromArgb(128, 128, testing_support::IconPixels(128, 128, 2));
    const Bytes png64 = icns::EncodePngFromArgb(64, 64, testing_support::IconPixels(64, 64, 3));
    const Bytes png24 = icns::EncodePngFromArgb(24, 24, testing_support::IconPixels(24, 24, 4));
    dir.Write("in.icns", icns::Writer()
                             .Element("ic07", png128)
                             .Element("icp6", png64)
                             .Element("sb24", png24)
                             .Raw({0, 0, 0, 0, 0, 0, 0, 11, 'x', 'y', 'z'})
                             .Element("name", {'O', 'n', 'e'})
                             .Element("name", {'T', 'w', 'o'})
                             .Build());
    const Outcome run = Emblem({"create", "in.icns", "-o", "out.icns"});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.err, "emblem: in.icns: an element of type 0 left out: no icns file can keep one\n"
                       "emblem: in.icns: icp6, sb24 left out: not sizes of the default profile\n");
    EXPECT_EQ(Types("out.icns"), "TOC it32 t8mk ic07 name name");
    const auto elements = Elements("out.icns");
    EXPECT_EQ(elements[4].payload, (Bytes{'O', 'n', 'e'}));
    EXPECT_EQ(elements[5].payload, (Bytes{'T', 'w', 'o'}));

    dir.Write("a picture 1.icns", icns::Writer().Element("ic07", png128).Build());
    dir.Write("a picture 2.icns", icns::Writer().Element("ic07", png128).Build());
    const Outcome two = Emblem({"create", "a picture 1.icns", "a picture 2.icns", "-o", "two.icns"});
    EXPECT_EQ(two.status, 1);
    EXPECT_EQ(two.err, "emblem: a picture 1.icns picture 0 (ic07) and a picture 2.icns picture 0 (ic07) are both 128x128: "
                       "one picture a size\n");
}

// The output is worked out and checked before any input is decoded: -o
// DIR/ names the file after the input, the name beside an iconset is
// never written through a link, and a failed write names the file.
TEST_F(CreateTest, TheOutputIsNamedAndCheckedFirst)
{
    Png("logo.png", 64);
    std::filesystem::create_directory(dir.Path("App.iconset"));
    Png("App.iconset/icon_16x16.png", 16);
    std::filesystem::create_directory(dir.Path("there"));
    const struct {
        std::vector<std::string> args;
        std::string written;
    } cases[] = {
        {{"logo.png", "-o", "new/"}, "new/logo.icns"},
        {{"logo.png", "-o", "there"}, "there/logo.icns"},
        {{"App.iconset/", "-o", "sets/"}, "sets/App.icns"},
        {{"--from", "logo.png", "-o", "there/"}, "there/logo.icns"},
    };
    for (const auto &c : cases) {
        std::vector<std::string> args = {"create"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        SCOPED_TRACE(c.written);
        const Outcome run = Emblem(args);
        EXPECT_EQ(run.status, 0) << run.err;
        EXPECT_GT(testing_support::ReadFileBytes(dir.Path(c.written)).size(), 8u);
        std::filesystem::remove(dir.Path(c.written));
    }

    dir.Write("victim", Bytes{'k', 'e', 'e', 'p'});
    std::filesystem::create_symlink("victim", dir.Path("App.icns"));
    ASSERT_EQ(Emblem({"create", "App.iconset"}).status, 0);
    EXPECT_EQ(testing_support::ReadFile(dir.Path("victim")), "keep");
    EXPECT_FALSE(std::filesystem::is_symlink(dir.Path("App.icns")));

    const Outcome full = Emblem({"create", "logo.png", "-o", "/dev/full"});
    EXPECT_EQ(full.status, 1);
    EXPECT_EQ(full.err, "emblem: cannot write /dev/full: No space left on device\n");
}

}  // namespace

namespace {

// What create --from makes, a program on the platform makes with one
// SaveDTObjectA: the command holds no resizing of its own.
class FillAsAProgramTest : public testing_support::PlatformTest {};

TEST_F(FillAsAProgramTest, OneSaveMakesWhatCreateFromMakes)
{
    const Bytes png = icns::EncodePngFromArgb(512, 512, testing_support::IconPixels(512, 512, 3));
    const std::string master = Write("master.png", png);
    ASSERT_EQ(testing_support::RunEmblem(dir.Path(""), {"create", "--from", "master.png", "-o", "command.icns"}).status, 0);
    Object *picture = program->IDataTypes->NewDTObject(master.c_str(), DTA_GroupID, GID_PICTURE, PDTA_DestMode, PMODE_V43, TAG_DONE);
    Object *writer = program->IDataTypes->NewDTObject(nullptr, DTA_SourceType, DTST_RAM, DTA_BaseName, "emblem", TAG_DONE);
    ASSERT_NE(picture, nullptr);
    ASSERT_NE(writer, nullptr);
    const EmblemPicture list[] = {{picture, 1, png.data(), ULONG(png.size())}, {}};
    ULONG made = 0;
    TagItem tags[] = {{EMBLEMW_OwnPicture, FALSE},
                      {EMBLEMW_Fill, TRUE},
                      {EMBLEMW_Pictures, TagValue(list)},
                      {EMBLEMW_GetMade, TagValue(&made)},
                      {TAG_DONE, 0}};
    const std::string saved = dir.Path("program.icns");
    EXPECT_EQ(program->IDataTypes->SaveDTObjectA(writer, nullptr, nullptr, saved.c_str(), DTWM_RAW, FALSE, tags), 1u);
    EXPECT_EQ(testing_support::ReadFile(saved), testing_support::ReadFile(dir.Path("command.icns")));
    EXPECT_EQ(made, 9u) << "every size below 512 and 256@2x; 1024 left out";
    program->IDataTypes->DisposeDTObject(writer);
    program->IDataTypes->DisposeDTObject(picture);
}

}  // namespace
