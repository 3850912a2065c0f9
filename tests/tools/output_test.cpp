// Where the command writes: never replacing what it should write into,
// refusing collisions, leaving no debris when interrupted, and noticing
// when its output cannot be written.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <filesystem>
#include <climits>
#include <fstream>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

#include "tests/support/command_runner.h"
#include "tests/support/written_icns.h"

namespace {

using testing_support::StopAndDo;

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
            if (name[0] == '.' && (name.find(".png.") != std::string::npos || name.find(".icns.") != std::string::npos))
                left.push_back(name);
        }
        return left;
    }
};

// Noise, so that each PNG is megabytes and its write takes a while.
Bytes Noise1024()
{
    Bytes argb(1024 * 1024 * 4);
    uint32_t noise = 2463534242u;
    for (uint8_t &byte : argb) {
        noise ^= noise << 13;
        noise ^= noise >> 17;
        noise ^= noise << 5;
        byte = uint8_t(noise);
    }
    return argb;
}

TEST_F(OutputTest, OnlyARegularFileIsReplaced)
{
    // A regular file: replaced whole through a rename.
    dir.Write("old.png", Bytes{'o', 'l', 'd'});
    ASSERT_EQ(Emblem({"convert", "-o", "old.png", "icon.icns"}).status, 0);
    EXPECT_TRUE(IsPng(ReadFile(dir.Path("old.png"))));

    // A symbolic link given with -o is followed: the link stays, its target
    // is replaced; a dangling one is not written through, as cp refuses.
    dir.Write("target.png", Bytes{'t'});
    std::filesystem::create_symlink("target.png", dir.Path("link.png"));
    ASSERT_EQ(Emblem({"convert", "-o", "link.png", "icon.icns"}).status, 0);
    EXPECT_TRUE(std::filesystem::is_symlink(dir.Path("link.png")));
    EXPECT_TRUE(IsPng(ReadFile(dir.Path("target.png"))));
    std::filesystem::create_directory(dir.Path("sub"));
    std::filesystem::create_symlink("sub/made.png", dir.Path("dangling.png"));
    Outcome dangling = Emblem({"convert", "-o", "dangling.png", "icon.icns"});
    EXPECT_EQ(dangling.status, 1);
    EXPECT_EQ(dangling.err, "emblem: icon.icns: picture 0: cannot write dangling.png: not writing through dangling symlink\n");
    EXPECT_FALSE(std::filesystem::exists(dir.Path("sub/made.png")));

    // A FIFO is written into: its reader gets the PNG, the node stays. The
    // read end is opened first, without waiting, so that no thread of the
    // test is alive when it spawns the command: a thread blocked in open
    // can hang a spawn under qemu-user. The PNG is far within a pipe's
    // buffer.
    ASSERT_EQ(mkfifo(dir.Path("pipe").c_str(), 0600), 0);
    const int readEnd = open(dir.Path("pipe").c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    ASSERT_GE(readEnd, 0);
    Outcome fifo = Emblem({"convert", "-o", "pipe", "icon.icns"});
    std::string received;
    char block[4096];
    for (ssize_t n; (n = read(readEnd, block, sizeof block)) > 0;)
        received.append(block, size_t(n));
    close(readEnd);
    EXPECT_EQ(fifo.status, 0) << fifo.err;
    EXPECT_TRUE(IsPng(received));
    struct stat info;
    ASSERT_EQ(lstat(dir.Path("pipe").c_str(), &info), 0);
    EXPECT_TRUE(S_ISFIFO(info.st_mode));

    // An existing directory takes the picture under its made-up name; a
    // directory where a made-up name would go is refused, and left as it was.
    Outcome folder = Emblem({"convert", "-o", "sub", "icon.icns"});
    EXPECT_EQ(folder.status, 0) << folder.err;
    EXPECT_TRUE(IsPng(ReadFile(dir.Path("sub/icon-16x16.png"))));
    std::filesystem::create_directory(dir.Path("icon-16x16.png"));
    Outcome blocked = Emblem({"convert", "icon.icns"});
    EXPECT_EQ(blocked.status, 1);
    EXPECT_EQ(blocked.err, "emblem: icon.icns: picture 0: cannot write ./icon-16x16.png: it is a directory\n");
    EXPECT_TRUE(std::filesystem::is_directory(dir.Path("icon-16x16.png")));
    EXPECT_TRUE(Debris("").empty());
}

// Names the command makes up itself are never followed: a link planted at
// one is replaced by the picture's file, and what it pointed to, or would
// have made, is left alone.
TEST_F(OutputTest, ALinkAtAMadeUpNameIsReplacedNotFollowed)
{
    std::filesystem::create_directory(dir.Path("out"));
    dir.Write("outside.png", Bytes{'k', 'e', 'e', 'p'});
    std::filesystem::create_symlink("../outside.png", dir.Path("out/icon-0.png"));
    std::filesystem::create_symlink("../elsewhere.png", dir.Path("out/two-0.png"));
    dir.Write("two.icns", Writer().Element("ics#", Bytes(64, 0x0F)).Build());
    Outcome all = Emblem({"convert", "--numbered", "--all", "-o", "out", "icon.icns", "two.icns"});
    EXPECT_EQ(all.status, 0) << all.err;
    EXPECT_EQ(ReadFile(dir.Path("outside.png")), "keep");
    EXPECT_FALSE(std::filesystem::exists(dir.Path("elsewhere.png")));
    for (const char *name : {"out/icon-0.png", "out/two-0.png"}) {
        EXPECT_FALSE(std::filesystem::is_symlink(dir.Path(name))) << name;
        EXPECT_TRUE(IsPng(ReadFile(dir.Path(name)))) << name;
    }
    // The default name in the working directory too.
    std::filesystem::create_symlink("outside.png", dir.Path("icon-0.png"));
    EXPECT_EQ(Emblem({"convert", "--numbered", "icon.icns"}).status, 0);
    EXPECT_EQ(ReadFile(dir.Path("outside.png")), "keep");
    EXPECT_FALSE(std::filesystem::is_symlink(dir.Path("icon-0.png")));
}

// No output replaces, truncates or writes into an input, whatever name
// reaches it: refused before anything is written, naming both.
TEST_F(OutputTest, NoOutputIsEverAnInput)
{
    const std::string original = ReadFile(dir.Path("icon.icns"));
    std::filesystem::create_symlink("icon.icns", dir.Path("link.png"));
    std::filesystem::create_directory(dir.Path("out"));
    std::filesystem::create_hard_link(dir.Path("icon.icns"), dir.Path("out/icon-0.png"));
    struct {
        std::vector<std::string> args;
        std::string named;
    } cases[] = {
        {{"convert", "-o", "icon.icns", "icon.icns"}, "icon.icns is the input icon.icns"},
        {{"convert", "-o", "link.png", "icon.icns"}, "link.png is the input icon.icns"},
        {{"convert", "--numbered", "--all", "-o", "out", "icon.icns"}, "out/icon-0.png is the input icon.icns"},
        {{"create", "-o", "link.png", "icon.icns"}, "link.png is the input icon.icns"},
    };
    // No usage error: one line and one code, from either verb.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.named);
        Outcome run = Emblem(c.args);
        EXPECT_EQ(run.status, 1);
        EXPECT_EQ(run.err, "emblem: " + c.named + "; nothing was written\n");
        EXPECT_EQ(ReadFile(dir.Path("icon.icns")), original);
    }
    // Standard output appended to the input.
    const std::string appended = "cd " + dir.Path("") + " && " + testing_support::ShellCommand(EMBLEM_COMMAND) +
                                 " convert -o - icon.icns >> icon.icns 2> err";
    EXPECT_NE(std::system(appended.c_str()), 0);
    EXPECT_NE(ReadFile(dir.Path("err")).find("standard output is the input icon.icns"), std::string::npos);
    EXPECT_EQ(ReadFile(dir.Path("icon.icns")), original);
}

// A replaced file keeps its mode; it becomes a new file, so its other hard
// links keep the old picture.
TEST_F(OutputTest, AReplacedFileKeepsItsMode)
{
    dir.Write("private.png", Bytes{'o'});
    ASSERT_EQ(chmod(dir.Path("private.png").c_str(), 0600), 0);
    std::filesystem::create_hard_link(dir.Path("private.png"), dir.Path("other-name.png"));
    ASSERT_EQ(Emblem({"convert", "-o", "private.png", "icon.icns"}).status, 0);
    struct stat info;
    ASSERT_EQ(stat(dir.Path("private.png").c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, 0600u);
    EXPECT_TRUE(IsPng(ReadFile(dir.Path("private.png"))));
    EXPECT_EQ(ReadFile(dir.Path("other-name.png")), "o");

    // A name as long as a name may be still gets its hidden temporary file.
    const std::string longest(NAME_MAX, 'n');
    dir.Write(longest, Bytes{'o'});
    Outcome run = Emblem({"convert", "-o", longest, "icon.icns"});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_TRUE(IsPng(ReadFile(dir.Path(longest))));
}

// A file deeper than PATH_MAX from the root is replaced where it lies, as
// cp replaces it, named directly or through a link beside it.
TEST_F(OutputTest, AFileDeeperThanPathMaxIsReplaced)
{
    // bash, whose cd goes where dash's refuses to.
    const std::string folder(200, 'd');
    std::string script = "set -e\ncd " + dir.Path("") + "\ntrap 'cd " + dir.Path("") + "; rm -rf " + folder + "' EXIT\n";
    for (int i = 0; i < 25; i++)
        script += "mkdir " + folder + "; cd " + folder + "\n";
    script += "cp " + dir.Path("icon.icns") + " .\necho old > x.png\nln -s x.png l.png\n" +
              testing_support::ShellCommand(EMBLEM_COMMAND) + " convert -o x.png icon.icns\n" +
              testing_support::ShellCommand(EMBLEM_COMMAND) + " convert -o l.png icon.icns\ntest -L l.png\n" +
              "head -c 4 x.png | grep -q PNG\n";
    dir.Write("deep.sh", Bytes(script.begin(), script.end()));
    EXPECT_EQ(std::system(("bash " + dir.Path("deep.sh") + " 2> " + dir.Path("deep.err")).c_str()), 0) << ReadFile(dir.Path("deep.err"));
}

// A new file takes the umask the run began with, on every thread at once:
// here links at the made-up names, each replaced by a file of its own.
TEST_F(OutputTest, NewFilesTakeTheUmaskOnEveryThread)
{
    Writer many;
    for (int i = 0; i < 30; i++)
        many.Element("ics#", Bytes(64, uint8_t(i)));
    std::filesystem::create_directory(dir.Path("out"));
    for (const char *stem : {"a", "b", "c"}) {
        dir.Write(std::string(stem) + ".icns", many.Build());
        for (int i = 0; i < 30; i++)
            std::filesystem::create_symlink("nowhere", dir.Path("out/" + std::string(stem) + "-" + std::to_string(i) + ".png"));
    }
    const std::string line = "cd " + dir.Path("") + " && umask 077 && " + testing_support::ShellCommand(EMBLEM_COMMAND) +
                             " convert --numbered --all -j 3 -o out/ a.icns b.icns c.icns";
    ASSERT_EQ(std::system(line.c_str()), 0);
    size_t files = 0;
    for (const auto &entry : std::filesystem::directory_iterator(dir.Path("out"))) {
        struct stat info;
        ASSERT_EQ(lstat(entry.path().c_str(), &info), 0);
        EXPECT_EQ(info.st_mode & 07777, 0600u) << entry.path();
        files++;
    }
    EXPECT_EQ(files, 90u);
}

// As another user, the kernel's own rules apply, as they do to cp and to
// the shell's redirections. The command runs from a copy in the test's
// folder, with the class beside it, since the build tree may lie where
// the other user cannot enter.
class AnotherUserTest : public OutputTest {
protected:
    void SetUp() override
    {
        if (geteuid() != 0)
            GTEST_SKIP() << "needs root, to run the command as another user";
        OutputTest::SetUp();
        ASSERT_EQ(chmod(dir.Path("").c_str(), 01777), 0);
        namespace fs = std::filesystem;
        const fs::path copy = dir.Path("command"), built = fs::path(EMBLEM_COMMAND).parent_path();
        fs::create_directory(copy);
        fs::copy_file(EMBLEM_COMMAND, copy / "emblem");
        fs::copy(built / "libs", copy / "libs", fs::copy_options::recursive);
        fs::copy(built / "DataTypes", copy / "DataTypes", fs::copy_options::recursive);
        command_ = testing_support::ShellCommand((copy / "emblem").string());
        const std::string reachable = "setpriv --reuid=65534 --regid=65534 --clear-groups test -x " + (copy / "emblem").string();
        if (std::system(reachable.c_str()) != 0)
            GTEST_SKIP() << "the other user cannot reach " << dir.Path("") << " either";
    }
    // Exits non-zero; what it said on standard error.
    std::string FailingAsNobody(const std::string &arguments)
    {
        const std::string line = "cd " + dir.Path("") + " && setpriv --reuid=65534 --regid=65534 --clear-groups " +
                                 command_ + " convert " + arguments + " 2> nobody.err";
        EXPECT_NE(std::system(line.c_str()), 0);
        return ReadFile(dir.Path("nobody.err"));
    }
    std::string command_;
};

TEST_F(AnotherUserTest, AFileTheUserMayNotWriteIsNotReplaced)
{
    dir.Write("roots.png", Bytes{'r'});
    EXPECT_NE(FailingAsNobody("-o roots.png icon.icns").find("cannot write roots.png: Permission denied"), std::string::npos);
    EXPECT_EQ(ReadFile(dir.Path("roots.png")), "r");
}

// A link another user planted in a sticky world-writable directory.
TEST_F(AnotherUserTest, APlantedLinkIsNotFollowedWhereTheKernelProtectsLinks)
{
    std::ifstream protection("/proc/sys/fs/protected_symlinks");
    int protectedLinks = 0;
    protection >> protectedLinks;
    if (protectedLinks != 1)
        GTEST_SKIP() << "fs.protected_symlinks is off on this machine";
    dir.Write("victim.png", Bytes{'v'});
    ASSERT_EQ(chmod(dir.Path("victim.png").c_str(), 0666), 0);
    std::filesystem::create_symlink("victim.png", dir.Path("planted.png"));
    ASSERT_EQ(lchown(dir.Path("planted.png").c_str(), 4321, 4321), 0);
    EXPECT_NE(FailingAsNobody("-o planted.png icon.icns").find("Permission denied"), std::string::npos);
    EXPECT_EQ(ReadFile(dir.Path("victim.png")), "v");
}

// A folder that takes no new file is one cause, said once for the run,
// however many pictures it kept from being written.
TEST_F(AnotherUserTest, AFolderThatRefusesWritingIsOneLine)
{
    dir.Write("two.icns", Writer().Element("ics#", Bytes(64, 1)).Element("icm#", Bytes(48, 2)).Build());
    std::filesystem::create_directory(dir.Path("locked"));
    ASSERT_EQ(chmod(dir.Path("locked").c_str(), 0555), 0);
    EXPECT_EQ(FailingAsNobody("--all -o locked icon.icns two.icns"), "emblem: cannot write into locked: Permission denied\n");
}

// Standard output failing is one line, whether the picture was too small
// to reach it before the end or not.
TEST_F(OutputTest, AStandardOutputThatFailsIsOneLine)
{
    Bytes argb(128 * 128 * 4);
    for (size_t i = 0; i < argb.size(); i++)
        argb[i] = uint8_t(i * 2654435761u >> 13);
    dir.Write("big.icns", Writer().Element("ic07", icns::EncodePngFromArgb(128, 128, argb)).Build());
    testing_support::RunOptions full;
    full.outputPath = "/dev/full";
    for (const char *file : {"icon.icns", "big.icns"}) {
        SCOPED_TRACE(file);
        const Outcome run = Emblem({"convert", "-o", "-", file}, full);
        EXPECT_EQ(run.status, 1);
        EXPECT_EQ(run.err, "emblem: cannot write to standard output: No space left on device\n");
    }
}

// PNG bytes are not written to a terminal.
// PNG bytes are not written to a terminal, and a terminal is not waited on
// for an icns file to be typed in.
TEST_F(OutputTest, StandardOutputOnATerminalIsRefused)
{
    if (std::system("command -v script > /dev/null") != 0)
        GTEST_SKIP() << "script, which gives the command a terminal, is not here";
    for (const char *args : {"convert -o - icon.icns", "convert -o t.png -", "info -"}) {
        SCOPED_TRACE(args);
        const std::string line = "cd " + dir.Path("") + " && script -qec '" + testing_support::ShellCommand(EMBLEM_COMMAND) +
                                 " " + args + "' /dev/null > terminal.out 2>&1";
        EXPECT_EQ(WEXITSTATUS(std::system(line.c_str())), 2);
        EXPECT_NE(ReadFile(dir.Path("terminal.out")).find(" is a terminal"), std::string::npos) << ReadFile(dir.Path("terminal.out"));
    }
}

// What a run inherits: a file-size limit makes a failed write, named, with
// nothing left behind; closed standard descriptors are taken by no file the
// run opens, and only a run that needs one fails for it.
TEST_F(OutputTest, InheritedLimitsAndClosedDescriptors)
{
    dir.Write("big.icns", Writer().Element("ic10", icns::EncodePngFromArgb(1024, 1024, Noise1024())).Build());
    std::filesystem::create_directory(dir.Path("m"));
    dir.Write("m/one.png", Bytes{'o', 'l', 'd'});
    dir.Write("m/master.png", icns::EncodePngFromArgb(1024, 1024, Noise1024()));
    const std::string emblem = "cd " + dir.Path("") + " && " + testing_support::ShellCommand(EMBLEM_COMMAND);
    const struct {
        std::string line;
        int status;
        std::string err;
    } cases[] = {
        {"(ulimit -f 64; " + emblem + " convert -o m/one.png big.icns)", 1,
         "emblem: big.icns: picture 0: cannot write m/one.png: File too large\n"},
        {"(ulimit -f 64; " + emblem + " create -o m/new.icns m/master.png)", 1, "emblem: cannot write m/new.icns: File too large\n"},
        {emblem + " convert --numbered --all -o m/ icon.icns >&-", 0, ""},
        {emblem + " create -o - m/master.png >&-", 1, "emblem: cannot write to standard output: Bad file descriptor\n"},
        {emblem + " info icon.icns >&-", 1, "emblem: cannot write to standard output: Bad file descriptor\n"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.line);
        const int status = std::system((c.line + " 2> " + dir.Path("err")).c_str());
        EXPECT_TRUE(WIFEXITED(status)) << "not killed by a signal";
        EXPECT_EQ(WEXITSTATUS(status), c.status);
        EXPECT_EQ(ReadFile(dir.Path("err")), c.err);
        EXPECT_EQ(Debris("m"), std::vector<std::string>());
        EXPECT_EQ(ReadFile(dir.Path("m/one.png")), "old");
        EXPECT_FALSE(std::filesystem::exists(dir.Path("m/new.icns")));
    }
}

// Names of descriptors write into the descriptor, whatever it is open on.
TEST_F(OutputTest, DescriptorNamesWriteIntoTheirDescriptor)
{
    const std::string emblem = "cd " + dir.Path("") + " && " + testing_support::ShellCommand(EMBLEM_COMMAND);
    const std::string piped = emblem + " convert -o /dev/stdout icon.icns | cat > piped.png";
    ASSERT_EQ(std::system(piped.c_str()), 0);
    EXPECT_EQ(ReadPng("piped.png").width, 16u);
    for (const char *name : {"/dev/fd/3", "/proc/self/fd/3"}) {
        SCOPED_TRACE(name);
        std::filesystem::remove(dir.Path("three.png"));
        const std::string three = emblem + " convert -o " + name + " icon.icns 3> three.png";
        ASSERT_EQ(std::system(three.c_str()), 0);
        EXPECT_EQ(ReadPng("three.png").width, 16u);
    }
}

// An output directory that cannot be made is one failure, said once.
TEST_F(OutputTest, AnUnmakeableDirectoryIsReportedOnce)
{
    dir.Write("file", Bytes{'f'});
    dir.Write("two.icns", Writer().Element("ics#", Bytes(64, 1)).Element("icm#", Bytes(48, 2)).Build());
    Outcome run = Emblem({"convert", "--numbered", "--all", "-o", "file/sub", "icon.icns", "two.icns"});
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err, "emblem: cannot make directory file/sub: Not a directory\n");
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
         {std::vector<std::string>{"convert", "--numbered", "--all", "-o", "d", "a/icon.icns", "b/icon.icns"},
          std::vector<std::string>{"convert", "a/icon.icns", "b/icon.icns"}}) {
        Outcome run = Emblem(args);
        EXPECT_EQ(run.status, 2);
        EXPECT_NE(run.err.find("a/icon.icns and b/icon.icns would both make "), std::string::npos) << run.err;
        EXPECT_NE(run.err.find("--keep-paths"), std::string::npos);
    }
    EXPECT_FALSE(std::filesystem::exists(dir.Path("d")));
    EXPECT_FALSE(std::filesystem::exists(dir.Path("icon-0.png")));
    // One file given twice is said to be, --keep-paths or not.
    for (const char *keep : {"--keep-paths", "--all"}) {
        const Outcome twice = Emblem({"convert", keep, "-o", "d/", "a/icon.icns", "a/icon.icns"});
        EXPECT_EQ(twice.status, 2);
        EXPECT_NE(twice.err.find("a/icon.icns is given twice"), std::string::npos) << twice.err;
    }
}

// --all makes its directory only for a picture it is about to write.
TEST_F(OutputTest, AllMakesItsDirectoryOnlyToWriteIntoIt)
{
    dir.Write("bad.icns", Writer().Element("ics#", Bytes(5, 0)).Build());
    EXPECT_EQ(Emblem({"convert", "--numbered", "--all", "-o", "never", "bad.icns"}).status, 1);
    EXPECT_FALSE(std::filesystem::exists(dir.Path("never")));
    EXPECT_EQ(Emblem({"convert", "--numbered", "--all", "-o", "made/deep", "icon.icns"}).status, 0);
    EXPECT_TRUE(std::filesystem::exists(dir.Path("made/deep/icon-0.png")));
}

// Interrupted while it writes, the command dies of the signal and leaves
// only whole files: a replacement's temporary file goes, and a new name's
// file has no name until it is whole, so even SIGKILL, which cuts a write
// short, leaves nothing else. The command is stopped until a temporary file
// (or a first new file) is seen, so that the signal surely meets the writing.
TEST_F(OutputTest, AnInterruptedRunLeavesOnlyWholeFiles)
{
    const Bytes argb = Noise1024();
    const Bytes big = Writer().Element("ic10", icns::EncodePngFromArgb(1024, 1024, argb)).Build();
    std::vector<std::string> args = {"convert", "--numbered", "--all", "-j", "2", "-o", "out"};
    for (int i = 0; i < 60; i++) {
        args.push_back("big" + std::to_string(i) + ".icns");
        dir.Write(args.back(), big);
    }
    for (const bool replacing : {true, false}) {
        for (int signal : {SIGINT, SIGTERM, SIGQUIT, SIGKILL}) {
            if (replacing && signal == SIGKILL)
                continue;  // no handler runs to remove the temporary file
            SCOPED_TRACE(testing::Message() << (replacing ? "replacing, " : "new names, ") << signal);
            std::filesystem::remove_all(dir.Path("out"));
            std::filesystem::create_directory(dir.Path("out"));
            for (int i = 0; replacing && i < 60; i++)
                dir.Write("out/big" + std::to_string(i) + "-0.png", Bytes{'o', 'l', 'd'});
            auto started = [&](pid_t) {
                return replacing ? !Debris("out").empty() : !std::filesystem::is_empty(dir.Path("out"));
            };
            bool seen = false;
            Outcome interrupted = StopAndDo(dir.Path(""), args, started, [&](pid_t pid) { kill(pid, signal); }, &seen);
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

// The output folder removed in the middle of a batch is one cause: said
// once, however many pictures it kept from being written.
TEST_F(OutputTest, AFolderRemovedDuringARunIsOneLine)
{
    const Bytes big = Writer().Element("ic10", icns::EncodePngFromArgb(1024, 1024, Noise1024())).Build();
    std::vector<std::string> args = {"convert", "--numbered", "--all", "-j", "1", "-o", "out/"};
    for (int i = 0; i < 12; i++) {
        args.push_back("big" + std::to_string(i) + ".icns");
        dir.Write(args.back(), big);
    }
    std::filesystem::create_directory(dir.Path("out"));
    bool seen = false;
    const Outcome run = StopAndDo(
        dir.Path(""), args, [&](pid_t) { return !std::filesystem::is_empty(dir.Path("out")); },
        [&](pid_t) { std::filesystem::remove_all(dir.Path("out")); }, &seen);
    ASSERT_TRUE(seen);
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err, "emblem: cannot write into out: No such file or directory\n");
}

// An input is read as the file it was when its run began: another file
// renamed over it meanwhile writes none of its pictures under the first
// file's names, and the rest of the first fails with one line.
TEST_F(OutputTest, AnInputReplacedDuringARunIsNotMixedIn)
{
    const char *types[] = {"ic07", "ic08", "ic09", "ic10", "ic13", "ic14"};
    const uint32_t sides[] = {128, 256, 512, 1024, 256, 512};
    Writer victim, other;
    std::vector<Bytes> payloads;
    const Bytes noise = Noise1024();
    for (size_t i = 0; i < 6; i++) {
        Bytes argb(noise.begin(), noise.begin() + long(sides[i] * sides[i] * 4));
        payloads.push_back(icns::EncodePngFromArgb(int(sides[i]), int(sides[i]), argb));
        victim.Element(types[i], payloads.back());
        std::reverse(argb.begin(), argb.end());
        other.Element(types[i], icns::EncodePngFromArgb(int(sides[i]), int(sides[i]), argb));
    }
    dir.Write("victim.icns", victim.Build());
    dir.Write("other.icns", other.Build());
    std::filesystem::create_directory(dir.Path("out"));
    bool seen = false;
    const Outcome run = StopAndDo(
        dir.Path(""), {"convert", "--numbered", "--all", "-j", "1", "-o", "out/", "victim.icns"},
        [&](pid_t) { return std::filesystem::exists(dir.Path("out/victim-0.png")); },
        [&](pid_t) { std::filesystem::rename(dir.Path("other.icns"), dir.Path("victim.icns")); }, &seen);
    ASSERT_TRUE(seen);
    size_t written = 0;
    for (size_t i = 0; i < 6; i++) {
        // Put together by append: GCC 12 for PowerPC warns wrongly of "..." + std::string&&.
        std::string name = dir.Path("out/victim-");
        name.append(std::to_string(i)).append(".png");
        if (!std::filesystem::exists(name))
            continue;
        const Bytes png = testing_support::ReadFileBytes(name);
        EXPECT_NE(std::find(payloads.begin(), payloads.end(), png), payloads.end()) << "picture " << i << " is the first file's";
        written++;
    }
    if (written < 6) {
        EXPECT_EQ(run.status, 1);
        EXPECT_EQ(run.err, "emblem: victim.icns: it changed while it was read; the rest of it was not\n");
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
