// Files the class writes, read by the other readers we have: icns2png
// lists every element and extracts the kinds it knows to the pictures
// written, Pillow loads every size it offers to them, and the npm readers
// icns-lib and @fiahfy/icns find every element at its length. A reader
// that is missing skips its test, saying so.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <map>
#include <sstream>

#include "format/emblem_attributes.h"
#include "tests/support/command_runner.h"
#include "tests/support/picture_reader.h"
#include "tests/support/platform_test.h"
#include "tests/support/written_icns.h"

namespace {

using testing_support::Fnv1a;

using icns::Bytes;
using testing_support::WrittenElement;

struct Slot {
    ULONG pixels, scale;
    bool operator<(const Slot &o) const { return pixels != o.pixels ? pixels < o.pixels : scale < o.scale; }
};

struct ShellRun {
    int status;
    std::string out;
};

ShellRun Shell(const std::string &command)
{
    ShellRun run{-1, {}};
    FILE *pipe = popen((command + " 2>/dev/null").c_str(), "r");
    if (!pipe)
        return run;
    char buffer[4096];
    for (size_t got; (got = fread(buffer, 1, sizeof buffer, pipe)) > 0;)
        run.out.append(buffer, got);
    const int status = pclose(pipe);
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return run;
}

bool Available(const std::string &probe)
{
    return Shell(probe + " >/dev/null").status == 0;
}

struct WrittenFile {
    std::string name;
    std::string path;
    std::map<Slot, Bytes> pixels;  // RGBA, by the picture's slot
    std::vector<WrittenElement> elements;
    std::map<std::string, Bytes> readBack;  // RGBA, as the class reads each picture element
};

// One file of each profile with every slot it holds, and one with a dark
// family, written once for all the tests.
class PeerReadersTest : public testing_support::PlatformTest {
protected:
    WrittenFile WriteFile(const std::string &name, ULONG profile, const std::vector<Slot> &plain, const std::vector<Slot> &dark)
    {
        WrittenFile file{name, dir.Path(name), {}, {}, {}};
        std::vector<Object *> objects;
        std::vector<EmblemPicture> plainList, darkList;
        unsigned seed = 1;
        for (const auto *slots : {&plain, &dark})
            for (const Slot &slot : *slots) {
                const Bytes argb = testing_support::IconPixels(slot.pixels, slot.pixels, seed++);
                if (slots == &plain)
                    file.pixels[slot] = testing_support::ArgbToRgba(argb);
                objects.push_back(testing_support::NewArgbPicture(*program, slot.pixels, slot.pixels, argb));
                (slots == &plain ? plainList : darkList).push_back({objects.back(), slot.scale, nullptr, 0});
            }
        plainList.push_back({});
        darkList.push_back({});
        Object *first = plainList[0].ep_Object;
        TagItem tags[] = {{EMBLEMW_Profile, profile},
                          {EMBLEMW_Scale, plain[0].scale},
                          {EMBLEMW_Pictures, TagValue(plainList.data() + 1)},
                          {EMBLEMW_DarkPictures, TagValue(darkList.data())},
                          {TAG_DONE, 0}};
        EXPECT_EQ(program->IDataTypes->SaveDTObjectA(first, nullptr, nullptr, file.path.c_str(), DTWM_RAW, FALSE, tags), 1u)
            << name << ": " << program->IDOS->IoErr();
        for (Object *o : objects)
            program->IDataTypes->DisposeDTObject(o);
        file.elements = testing_support::ReadElements(testing_support::ReadFileBytes(file.path));
        for (ULONG index = 0;; index++) {
            const testing_support::Picture picture = testing_support::ReadPicture(*program, file.path, index);
            if (!picture.object)
                break;
            const ULONG t = picture.elementType;
            file.readBack[{char(t >> 24), char(t >> 16), char(t >> 8), char(t)}] = picture.rgba;
        }
        return file;
    }

    std::vector<WrittenFile> WriteFiles()
    {
        const std::vector<Slot> every = {{16, 1}, {32, 1}, {48, 1}, {128, 1}, {256, 1}, {512, 1},
                                         {1024, 1}, {32, 2}, {64, 2}, {256, 2}, {512, 2}};
        std::vector<Slot> modern = every;
        modern.erase(modern.begin() + 2);  // 48 x 48: only the classic kinds hold it
        return {WriteFile("every.icns", EMBLEMPROFILE_Every, every, {}),
                WriteFile("modern.icns", EMBLEMPROFILE_Modern, modern, {}),
                WriteFile("legacy.icns", EMBLEMPROFILE_Legacy, every, {}),
                WriteFile("dark.icns", EMBLEMPROFILE_Every, {{16, 1}, {32, 1}, {256, 1}}, {{16, 1}, {32, 1}, {256, 1}})};
    }
};

// As the npm readers decode a type: as ASCII, which drops the high bit
// (FD D9 2F A8 reads as 7D 59 2F 28).
std::string AsciiHex(const std::string &type)
{
    std::string hex;
    for (unsigned char c : type) {
        char two[3];
        std::snprintf(two, sizeof two, "%02x", c & 0x7F);
        hex += two;
    }
    return hex;
}

TEST_F(PeerReadersTest, Icns2pngListsEveryElementAndExtractsThePicturesWritten)
{
    if (!Available("command -v icns2png"))
        GTEST_SKIP() << "icns2png (Debian's icnsutils) is not installed";
    for (const WrittenFile &file : WriteFiles()) {
        SCOPED_TRACE(file.name);
        const ShellRun list = Shell("icns2png -l " + file.path);
        ASSERT_EQ(list.status, 0) << list.out;
        EXPECT_NE(list.out.find(std::to_string(file.elements.size()) + " elements total"), std::string::npos) << list.out;
        for (const WrittenElement &element : file.elements) {
            if (element.nested.empty()) {
                EXPECT_NE(list.out.find("'" + element.type + "'"), std::string::npos) << element.type;
            }
        }

        const std::string out = dir.Path(file.name + ".x");
        std::filesystem::create_directory(out);
        ASSERT_EQ(Shell("icns2png -x -o " + out + " " + file.path).status, 0);
        // FILE_WxHxDEPTH.png: the 32-bit kinds are the pictures written;
        // the one-bit and indexed kinds hold them mapped to their palettes,
        // as the class reads them back.
        const std::map<std::string, std::string> indexedKind = {
            {"16x16x1", "ics#"}, {"16x16x4", "ics4"}, {"16x16x8", "ics8"}, {"32x32x1", "ICN#"}, {"32x32x4", "icl4"},
            {"32x32x8", "icl8"}, {"48x48x1", "ich#"}, {"48x48x4", "ich4"}, {"48x48x8", "ich8"}};
        size_t extracted = 0;
        for (const auto &entry : std::filesystem::directory_iterator(out)) {
            const std::string name = entry.path().stem().string();
            const std::string shape = name.substr(name.rfind('_') + 1);
            const testing_support::Png png = testing_support::ReadPng(entry.path().string());
            SCOPED_TRACE(shape);
            ASSERT_EQ(png.width, png.height);
            if (shape.ends_with("x32")) {
                const auto written = file.pixels.find({png.width, 1});
                ASSERT_NE(written, file.pixels.end());
                EXPECT_EQ(Fnv1a(png.rgba), Fnv1a(written->second));
                extracted++;
            } else {
                ASSERT_TRUE(indexedKind.count(shape));
                EXPECT_EQ(Fnv1a(png.rgba), Fnv1a(file.readBack.at(indexedKind.at(shape))));
            }
        }
        // is32, il32, ih32, it32, ic08, ic09 and ic10: the 32-bit kinds icnsutils 0.8.1 reads.
        size_t known = 0;
        for (const Slot slot : {Slot{16, 1}, Slot{32, 1}, Slot{48, 1}, Slot{128, 1}, Slot{256, 1}, Slot{512, 1}, Slot{1024, 1}})
            known += file.name != "modern.icns" || slot.pixels >= 256 ? file.pixels.count(slot) : 0;
        EXPECT_EQ(extracted, known);
    }
}

TEST_F(PeerReadersTest, PillowLoadsEverySizeItOffersToThePicturesWritten)
{
    // Debian's Pillow is for Debian's interpreter.
    if (!Available("/usr/bin/python3 -c 'import PIL.IcnsImagePlugin'"))
        GTEST_SKIP() << "Pillow (Debian's python3-pil) is not installed";
    for (const WrittenFile &file : WriteFiles()) {
        SCOPED_TRACE(file.name);
        const ShellRun run = Shell("/usr/bin/python3 " TESTS_DIR "/peers/read_with_pillow.py " + file.path);
        ASSERT_EQ(run.status, 0) << run.out;
        std::istringstream lines(run.out);
        size_t sizes = 0;
        for (ULONG width, height, scale; lines >> width >> height >> scale;) {
            std::string hash;
            lines >> hash;
            // Pillow counts points; ic10 is 1024 pixels whatever its scale.
            const ULONG pixels = width * scale;
            const auto written = file.pixels.find({pixels, pixels == 1024 ? 1u : scale});
            SCOPED_TRACE(std::to_string(width) + "@" + std::to_string(scale));
            ASSERT_NE(written, file.pixels.end());
            EXPECT_EQ(hash, Fnv1a(written->second));
            sizes++;
        }
        // Every picture but those Pillow has no size for (the ARGB kinds alone at 16 and 32).
        EXPECT_EQ(sizes, file.name == "modern.icns" ? file.pixels.size() - 2 : file.pixels.size());
    }
}

TEST_F(PeerReadersTest, TheNpmReadersFindEveryElementAtItsLength)
{
    const std::string modules = EMBLEM_PEER_READERS "/node_modules";
    if (!std::filesystem::exists(modules + "/icns-lib") || !std::filesystem::exists(modules + "/@fiahfy/icns") ||
        !Available("node -e 0"))
        GTEST_SKIP() << "node, or the npm readers in " << modules << " (scripts/fetch-peer-readers), are missing";
    for (const WrittenFile &file : WriteFiles()) {
        SCOPED_TRACE(file.name);
        const ShellRun run = Shell("NODE_PATH=" + modules + " node " TESTS_DIR "/peers/read_with_npm.js " + file.path);
        ASSERT_EQ(run.status, 0) << run.out;
        std::string expected;
        for (const char *reader : {"icns-lib", "@fiahfy/icns"})
            for (const WrittenElement &element : file.elements)
                expected += std::string(reader) + " " + AsciiHex(element.type) + " " + std::to_string(element.payload.size()) + "\n";
        EXPECT_EQ(run.out, expected);
    }
}

}  // namespace

namespace {

// What emblem create makes of an iconset and of one master: icns2png lists
// every element, Pillow loads every size it offers, the npm readers find
// every element at its length.
TEST_F(PeerReadersTest, EveryReaderReadsWhatCreateMakes)
{
    ASSERT_EQ(testing_support::RunEmblem(dir.Path(""), {"convert", "--iconset", EMBLEM_SOURCE_DIR "/examples/sample.icns", "-o", "./"}).status, 0);
    ASSERT_EQ(testing_support::RunEmblem(dir.Path(""), {"create", "sample.iconset"}).status, 0);
    ASSERT_EQ(testing_support::RunEmblem(dir.Path(""), {"create", "--from", "sample.iconset/icon_256x256@2x.png", "--upscale",
                                                        "--profile", "legacy", "-o", "master.icns"}).status, 0);
    const std::string modules = EMBLEM_PEER_READERS "/node_modules";
    const bool icns2png = Available("command -v icns2png"), pillow = Available("/usr/bin/python3 -c 'import PIL'"),
               npm = std::filesystem::exists(modules + "/@fiahfy/icns") && Available("node -e 0");
    if (!icns2png && !pillow && !npm)
        GTEST_SKIP() << "none of icns2png, Pillow and the npm readers is here";
    for (const char *name : {"sample.icns", "master.icns"}) {
        SCOPED_TRACE(name);
        const std::string path = dir.Path(name);
        const auto elements = testing_support::ReadElements(testing_support::ReadFileBytes(path));
        if (icns2png) {
            const ShellRun list = Shell("icns2png -l " + path);
            EXPECT_EQ(list.status, 0);
            EXPECT_NE(list.out.find(std::to_string(elements.size()) + " elements total"), std::string::npos) << list.out;
        }
        if (pillow) {
            const ShellRun run = Shell("/usr/bin/python3 " TESTS_DIR "/peers/read_with_pillow.py " + path);
            EXPECT_EQ(run.status, 0) << run.out;
            EXPECT_GE(std::count(run.out.begin(), run.out.end(), '\n'), 7);
        }
        if (npm) {
            const ShellRun run = Shell("NODE_PATH=" + modules + " node " TESTS_DIR "/peers/read_with_npm.js " + path);
            ASSERT_EQ(run.status, 0) << run.out;
            std::string expected;
            for (const char *reader : {"icns-lib", "@fiahfy/icns"})
                for (const WrittenElement &element : elements)
                    expected += std::string(reader) + " " + AsciiHex(element.type) + " " + std::to_string(element.payload.size()) + "\n";
            EXPECT_EQ(run.out, expected);
        }
    }
}

}  // namespace
