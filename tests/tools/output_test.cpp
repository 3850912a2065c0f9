// Where the command writes: never replacing what it should write into,
// refusing collisions, leaving no debris when interrupted, and noticing
// when its output cannot be written.
#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

#include "tests/support/command_runner.h"

namespace {

using icns::Bytes;
using icns::Writer;
using testing_support::Outcome;
using testing_support::ReadFile;

class OutputTest : public testing_support::CommandTest {
protected:
    void SetUp() override { dir.Write("icon.icns", Writer().Element("ics#", Bytes(64, 0x0F)).Build()); }

    bool IsPng(const std::string &bytes) { return bytes.rfind("\x89PNG\r\n\x1a\n", 0) == 0; }

    // Hidden temporary files left in a folder.
    std::vector<std::string> Debris(const std::string &folder)
    {
        std::vector<std::string> left;
        for (const auto &entry : std::filesystem::recursive_directory_iterator(dir.Path(folder))) {
            const std::string name = entry.path().filename().string();
            if (name[0] == '.' && name.find(".png.") != std::string::npos)
                left.push_back(name);
        }
        return left;
    }
};

TEST_F(OutputTest, OnlyARegularFileIsReplaced)
{
    // A regular file: replaced whole through a rename.
    dir.Write("old.png", Bytes{'o', 'l', 'd'});
    ASSERT_EQ(Emblem({"convert", "-o", "old.png", "icon.icns"}).status, 0);
    EXPECT_TRUE(IsPng(ReadFile(dir.Path("old.png"))));

    // A symbolic link is followed: the link stays, its target is replaced,
    // and a dangling one gets its target made.
    dir.Write("target.png", Bytes{'t'});
    std::filesystem::create_symlink("target.png", dir.Path("link.png"));
    ASSERT_EQ(Emblem({"convert", "-o", "link.png", "icon.icns"}).status, 0);
    EXPECT_TRUE(std::filesystem::is_symlink(dir.Path("link.png")));
    EXPECT_TRUE(IsPng(ReadFile(dir.Path("target.png"))));
    std::filesystem::create_directory(dir.Path("sub"));
    std::filesystem::create_symlink("sub/made.png", dir.Path("dangling.png"));
    ASSERT_EQ(Emblem({"convert", "-o", "dangling.png", "icon.icns"}).status, 0);
    EXPECT_TRUE(std::filesystem::is_symlink(dir.Path("dangling.png")));
    EXPECT_TRUE(IsPng(ReadFile(dir.Path("sub/made.png"))));

    // A FIFO is written into: its reader gets the PNG, the node stays.
    ASSERT_EQ(mkfifo(dir.Path("pipe").c_str(), 0600), 0);
    std::string received;
    std::thread reader([&] { received = ReadFile(dir.Path("pipe")); });
    Outcome fifo = Emblem({"convert", "-o", "pipe", "icon.icns"});
    reader.join();
    EXPECT_EQ(fifo.status, 0) << fifo.err;
    EXPECT_TRUE(IsPng(received));
    struct stat info;
    ASSERT_EQ(lstat(dir.Path("pipe").c_str(), &info), 0);
    EXPECT_TRUE(S_ISFIFO(info.st_mode));

    // A directory is refused, and left as it was.
    Outcome folder = Emblem({"convert", "-o", "sub", "icon.icns"});
    EXPECT_EQ(folder.status, 1);
    EXPECT_EQ(folder.err, "emblem: icon.icns: picture 0: cannot write sub: it is a directory\n");
    EXPECT_TRUE(std::filesystem::is_directory(dir.Path("sub")));
    EXPECT_TRUE(Debris("").empty());
}

TEST_F(OutputTest, StandardOutputTakesOnePicture)
{
    Outcome run = Emblem({"convert", "-o", "-", "icon.icns"});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_TRUE(IsPng(run.out));
    EXPECT_EQ(testing_support::ReadPng(dir.Path(".stdout")).width, 16u);
}

TEST_F(OutputTest, CollidingOutputsAreRefusedBeforeAnythingIsWritten)
{
    std::filesystem::create_directories(dir.Path("a"));
    std::filesystem::create_directories(dir.Path("b"));
    dir.Write("a/icon.icns", Writer().Element("ics#", Bytes(64, 1)).Build());
    dir.Write("b/icon.icns", Writer().Element("ics#", Bytes(64, 2)).Build());
    for (const std::vector<std::string> &args :
         {std::vector<std::string>{"convert", "--all", "-o", "d", "a/icon.icns", "b/icon.icns"},
          std::vector<std::string>{"convert", "a/icon.icns", "b/icon.icns"}}) {
        Outcome run = Emblem(args);
        EXPECT_EQ(run.status, 2);
        EXPECT_NE(run.err.find("a/icon.icns and b/icon.icns would both write icon-N.png"), std::string::npos) << run.err;
    }
    EXPECT_FALSE(std::filesystem::exists(dir.Path("d")));
    EXPECT_FALSE(std::filesystem::exists(dir.Path("icon-0.png")));
}

// --all makes its directory only for a picture it is about to write.
TEST_F(OutputTest, AllMakesItsDirectoryOnlyToWriteIntoIt)
{
    dir.Write("bad.icns", Writer().Element("ics#", Bytes(5, 0)).Build());
    EXPECT_EQ(Emblem({"convert", "--all", "-o", "never", "bad.icns"}).status, 1);
    EXPECT_FALSE(std::filesystem::exists(dir.Path("never")));
    EXPECT_EQ(Emblem({"convert", "--all", "-o", "made/deep", "icon.icns"}).status, 0);
    EXPECT_TRUE(std::filesystem::exists(dir.Path("made/deep/icon-0.png")));
}

// Interrupted while it writes, the command dies of the signal and leaves
// only whole files: a replacement's temporary file goes, and a new name's
// file has no name until it is whole, so even SIGKILL, which cuts a write
// short, leaves nothing else. The command is stopped until a temporary file
// (or a first new file) is seen, so that the signal surely meets the writing.
TEST_F(OutputTest, AnInterruptedRunLeavesOnlyWholeFiles)
{
    // Noise, so that each PNG is megabytes and its write takes a while.
    Bytes argb(1024 * 1024 * 4);
    uint32_t noise = 2463534242u;
    for (uint8_t &byte : argb) {
        noise ^= noise << 13;
        noise ^= noise >> 17;
        noise ^= noise << 5;
        byte = uint8_t(noise);
    }
    const Bytes big = Writer().Element("ic10", icns::EncodePngFromArgb(1024, 1024, argb)).Build();
    std::vector<std::string> args = {"convert", "--all", "-j", "2", "-o", "out"};
    for (int i = 0; i < 60; i++) {
        args.push_back("big" + std::to_string(i) + ".icns");
        dir.Write(args.back(), big);
    }
    for (const bool replacing : {true, false}) {
        for (int signal : {SIGINT, SIGTERM, SIGKILL}) {
            if (replacing && signal == SIGKILL)
                continue;  // no handler runs to remove the temporary file
            SCOPED_TRACE(testing::Message() << (replacing ? "replacing, " : "new names, ") << signal);
            std::filesystem::remove_all(dir.Path("out"));
            std::filesystem::create_directory(dir.Path("out"));
            for (int i = 0; replacing && i < 60; i++)
                dir.Write("out/big" + std::to_string(i) + "-0.png", Bytes{'o', 'l', 'd'});
            auto started = [&] {
                return replacing ? !Debris("out").empty() : !std::filesystem::is_empty(dir.Path("out"));
            };
            bool seen = false;
            testing_support::RunOptions run;
            run.whileRunning = [&](pid_t pid) {
                for (int look = 0; look < 20000 && !seen; look++) {
                    kill(pid, SIGSTOP);
                    seen = started();
                    if (seen)
                        kill(pid, signal);
                    kill(pid, SIGCONT);
                    if (!seen)
                        std::this_thread::sleep_for(std::chrono::microseconds(200));
                }
            };
            Outcome interrupted = Emblem(args, run);
            ASSERT_TRUE(seen) << "the command was never seen writing";
            EXPECT_EQ(interrupted.signal, signal) << interrupted.err;
            EXPECT_EQ(Debris("out"), std::vector<std::string>());
            size_t whole = 0;
            for (const auto &entry : std::filesystem::directory_iterator(dir.Path("out"))) {
                const std::string bytes = ReadFile(entry.path().string());
                if (bytes == "old")
                    continue;
                EXPECT_EQ(testing_support::ReadPng(entry.path().string()).rgba.size(), argb.size()) << entry.path();
                whole++;
            }
            EXPECT_LT(whole, 60u) << "the signal came after the last picture";
        }
    }
}

TEST_F(OutputTest, AStandardOutputThatCannotBeWrittenFailsTheRun)
{
    testing_support::RunOptions full;
    full.outputPath = "/dev/full";
    for (const std::vector<std::string> &args : {std::vector<std::string>{"info", "icon.icns"},
                                                 std::vector<std::string>{"info", "--json", "icon.icns"},
                                                 std::vector<std::string>{"--help"}, std::vector<std::string>{"--version"},
                                                 std::vector<std::string>{"convert", "-o", "-", "icon.icns"}}) {
        Outcome run = Emblem(args, full);
        EXPECT_EQ(run.status, 1) << ::testing::PrintToString(args);
        EXPECT_NE(run.err.find("No space left on device"), std::string::npos) << run.err;
    }
}

}  // namespace
