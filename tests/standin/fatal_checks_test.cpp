// Where the stand-in is stricter than the platform: what would corrupt the
// platform's memory or lists stops the program at once, with a message.
#include <gtest/gtest.h>

#include <functional>

#include "standin/services.h"
#include "tests/support/platform_test.h"

namespace {

using testing_support::PlatformTest;

class FatalChecksTest : public PlatformTest {};

// Each misuse runs in a forked child, so the damage it does stays there and the cases cannot
// disturb one another or the program of the test.
TEST_F(FatalChecksTest, MisusesStopTheProgram)
{
    // Forked without a new exec: the test may run under an emulator that
    // cannot start itself again.
    GTEST_FLAG_SET(death_test_style, "fast");
    // The message serves as the trace and as the regular expression looked for in the child's
    // error output. A new message with dots or brackets would need them escaped.
    struct {
        const char *message;
        std::function<void(standin::ProgramInterfaces &)> misuse;
    } cases[] = {
        {"FreeVec of a block that AllocVec did not give", [](auto &p) {
             // Pointing 16 bytes into the array leaves readable memory on both sides of the
             // address.
             static UBYTE notABlock[64] = {};
             p.IExec->FreeVec(notABlock + 16);
         }},
        {"CopyMem with overlapping areas", [](auto &p) {
             static UBYTE bytes[16] = {};
             // The source covers bytes 0 to 7 and the target 4 to 11, so bytes 4 to 7 belong to
             // both.
             p.IExec->CopyMem(bytes, bytes + 4, 8);
         }},
        {"FreeRaster with another size than AllocRaster was given", [](auto &p) {
             PLANEPTR plane = p.IGraphics->AllocRaster(32, 32);
             p.IGraphics->FreeRaster(plane, 16, 16);
         }},
        {"FreeRaster of a plane that AllocRaster did not give", [](auto &p) {
             static UBYTE notAPlane[128] = {};
             p.IGraphics->FreeRaster(notAPlane, 32, 32);
         }},
        {"FreeBitMap of a bitmap that AllocBitMap did not give", [](auto &p) {
             static BitMap notABitMap = {};
             p.IGraphics->FreeBitMap(&notABitMap);
         }},
        {"CloseLibrary of a library that is not open", [](auto &p) {
             // One open stands against three closes, so the count runs out even if the booted
             // program holds an open of its own.
             Library *dos = p.IExec->OpenLibrary("dos.library", 52);
             p.IExec->CloseLibrary(dos);
             p.IExec->CloseLibrary(dos);
             p.IExec->CloseLibrary(dos);
         }},
        {"CloseLibrary of a library that is not known", [](auto &p) {
             static Library notALibrary = {};
             p.IExec->CloseLibrary(&notALibrary);
         }},
        {"dos call on a NULL file handle", [](auto &p) {
             // BNULL is what a failed Open returns, so this is the call of a program that did not
             // look at the result.
             UBYTE buffer[4];
             p.IDOS->Read(BNULL, buffer, 4);
         }},
        {"Open: only MODE_OLDFILE and MODE_NEWFILE are offered", [](auto &p) { p.IDOS->Open("x", 1004); }},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.message);
        EXPECT_DEATH(c.misuse(*program), c.message);
    }
}

}  // namespace
