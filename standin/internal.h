// What the stand-in's parts share among themselves.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <string>

#include "host/exec.h"
#include "standin/faults.h"

namespace standin {

// Whether the tests' rig runs (BootOptions::testRig).
void ArmTestRig(bool armed);

void CountUp(Resource resource);
void CountDown(Resource resource);
bool ShouldFail(Allocation kind);
bool ShouldFailRead(int64_t position, LONG length, LONG *code);
bool ShouldFailSeek(int64_t target, LONG *code);
// *at: the offset where a failing write stops.
bool ShouldFailWrite(int64_t position, LONG length, int64_t *at, LONG *code);
bool RefusalForNewObject(LONG *errorNumber);
void Record(const std::string &entry);

// The finite memory shared by blocks, bitmaps and rasters.
bool ReserveMemory(uint64_t bytes);
void ReleaseMemory(uint64_t bytes);
void SetMemorySize(uint64_t bytes);

// A picture's pixels, a block for std::free: cleared unless the caller
// writes every byte (written). Big ones lie on huge pages where the kernel
// offers them: a fault for each 2 MiB rather than for each 4 KiB.
void *AllocatePixels(size_t bytes, bool written);

// A failure of the platform's own making that a stricter OS would trap.
[[noreturn]] void Fatal(const char *what);

ULONG ObtainInterface(Interface *Self);
ULONG ReleaseInterface(Interface *Self);

// A "main" interface of a stand-in library; its operations are filled in
// by the caller.
template <typename I>
I *NewInterface(Library *base, ULONG version)
{
    auto iface = static_cast<I *>(std::calloc(1, sizeof(I)));
    iface->Data.Link.ln_Name = const_cast<STRPTR>("main");
    iface->Data.LibBase = base;
    iface->Data.Version = version;
    iface->vObtain = ObtainInterface;
    iface->vRelease = ReleaseInterface;
    return iface;
}

void SetIoErrOfTask(LONG code);
LONG IoErrOfTask();

}  // namespace standin
