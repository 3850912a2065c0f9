#include <array>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <mutex>

#include "standin/internal.h"

namespace standin {
namespace {

struct Trigger {
    unsigned countdown = 0;  // 0: not armed
    bool fromThenOn = false;
    bool tripped = false;
    LONG code = 0;
};

std::mutex faultLock;
std::array<std::atomic<long>, size_t(Resource::Count_)> liveCounts{};
std::array<Trigger, size_t(Allocation::Count_)> allocationTriggers;
std::array<unsigned, size_t(Allocation::Count_)> allocationsMade{};
Trigger readTrigger;
Trigger seekTrigger;

struct SiteTrigger {
    bool armed = false;
    int64_t offset = 0;
    LONG code = 0;
};
SiteTrigger readSite;
SiteTrigger seekSite;
SiteTrigger writeSite;

bool FireAt(SiteTrigger &site, bool touched, LONG *code)
{
    if (!site.armed || !touched)
        return false;
    site.armed = false;
    *code = site.code;
    return true;
}
bool refusing = false;
LONG refusal = 0;
std::vector<std::string> journal;
// Read without the lock: set at boot, before any other thread runs.
std::atomic<bool> rigArmed{true};

bool Fire(Trigger &trigger)
{
    if (trigger.tripped)
        return trigger.fromThenOn;
    if (trigger.countdown == 0)
        return false;
    if (--trigger.countdown != 0)
        return false;
    trigger.tripped = true;
    return true;
}

}  // namespace

void ArmTestRig(bool armed)
{
    rigArmed.store(armed);
}

long LiveCount(Resource resource)
{
    return liveCounts[size_t(resource)].load();
}

void CountUp(Resource resource)
{
    liveCounts[size_t(resource)]++;
}

void CountDown(Resource resource)
{
    liveCounts[size_t(resource)]--;
}

void FailAllocation(Allocation kind, unsigned k, bool fromThenOn)
{
    std::lock_guard<std::mutex> guard(faultLock);
    allocationTriggers[size_t(kind)] = Trigger{k, fromThenOn, false, 0};
}

void FailRead(unsigned k, LONG code)
{
    std::lock_guard<std::mutex> guard(faultLock);
    readTrigger = Trigger{k, false, false, code};
}

void FailSeek(unsigned k, LONG code)
{
    std::lock_guard<std::mutex> guard(faultLock);
    seekTrigger = Trigger{k, false, false, code};
}

void FailReadAt(int64_t offset, LONG code)
{
    std::lock_guard<std::mutex> guard(faultLock);
    readSite = SiteTrigger{true, offset, code};
}

void FailSeekTo(int64_t offset, LONG code)
{
    std::lock_guard<std::mutex> guard(faultLock);
    seekSite = SiteTrigger{true, offset, code};
}

void FailWriteAt(int64_t offset, LONG code)
{
    std::lock_guard<std::mutex> guard(faultLock);
    writeSite = SiteTrigger{true, offset, code};
}

void RefuseAttributes(LONG errorNumber)
{
    std::lock_guard<std::mutex> guard(faultLock);
    refusing = true;
    refusal = errorNumber;
}

void ClearFaults()
{
    std::lock_guard<std::mutex> guard(faultLock);
    allocationTriggers = {};
    allocationsMade = {};
    readTrigger = {};
    seekTrigger = {};
    readSite = {};
    seekSite = {};
    writeSite = {};
    refusing = false;
    refusal = 0;
}

unsigned AllocationsMade(Allocation kind)
{
    std::lock_guard<std::mutex> guard(faultLock);
    return allocationsMade[size_t(kind)];
}

bool ShouldFail(Allocation kind)
{
    if (!rigArmed.load(std::memory_order_relaxed))
        return false;
    std::lock_guard<std::mutex> guard(faultLock);
    allocationsMade[size_t(kind)]++;
    return Fire(allocationTriggers[size_t(kind)]);
}

bool ShouldFailRead(int64_t position, LONG length, LONG *code)
{
    if (!rigArmed.load(std::memory_order_relaxed))
        return false;
    std::lock_guard<std::mutex> guard(faultLock);
    if (FireAt(readSite, readSite.offset >= position && readSite.offset - position < length, code))
        return true;
    *code = readTrigger.code;
    return Fire(readTrigger);
}

bool ShouldFailSeek(int64_t target, LONG *code)
{
    if (!rigArmed.load(std::memory_order_relaxed))
        return false;
    std::lock_guard<std::mutex> guard(faultLock);
    if (FireAt(seekSite, seekSite.offset == target, code))
        return true;
    *code = seekTrigger.code;
    return Fire(seekTrigger);
}

bool ShouldFailWrite(int64_t position, LONG length, int64_t *at, LONG *code)
{
    if (!rigArmed.load(std::memory_order_relaxed))
        return false;
    std::lock_guard<std::mutex> guard(faultLock);
    *at = writeSite.offset;
    return FireAt(writeSite, writeSite.offset >= position && writeSite.offset - position < length, code);
}

bool RefusalForNewObject(LONG *errorNumber)
{
    if (!rigArmed.load(std::memory_order_relaxed))
        return false;
    std::lock_guard<std::mutex> guard(faultLock);
    *errorNumber = refusal;
    return refusing;
}

std::vector<std::string> Journal()
{
    std::lock_guard<std::mutex> guard(faultLock);
    return journal;
}

void ClearJournal()
{
    std::lock_guard<std::mutex> guard(faultLock);
    journal.clear();
}

void Record(const std::string &entry)
{
    if (!rigArmed.load(std::memory_order_relaxed))
        return;
    std::lock_guard<std::mutex> guard(faultLock);
    journal.push_back(entry);
}

void Fatal(const char *what)
{
    std::fprintf(stderr, "stand-in platform: %s\n", what);
    std::abort();
}

}  // namespace standin
