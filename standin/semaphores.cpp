// exec's signal semaphores over one lock and condition for them all: the
// record's own fields say who holds one and how deep.
#include <condition_variable>
#include <mutex>

#include "standin/internal.h"
#include "standin/services.h"

namespace standin {
namespace {

std::mutex SemaphoreLock;
std::condition_variable SemaphoreFreed;

// Each thread is a task of its own.
Task *ThisTask()
{
    static thread_local char task;
    return reinterpret_cast<Task *>(&task);
}

}  // namespace

void InitSemaphore(SignalSemaphore *semaphore)
{
    *semaphore = SignalSemaphore{};
    semaphore->ss_WaitQueue.mlh_Head = reinterpret_cast<MinNode *>(&semaphore->ss_WaitQueue.mlh_Tail);
    semaphore->ss_WaitQueue.mlh_TailPred = reinterpret_cast<MinNode *>(&semaphore->ss_WaitQueue.mlh_Head);
}

void ObtainSemaphore(SignalSemaphore *semaphore)
{
    std::unique_lock<std::mutex> lock(SemaphoreLock);
    Task *me = ThisTask();
    if (semaphore->ss_Owner != me) {
        semaphore->ss_QueueCount++;
        SemaphoreFreed.wait(lock, [semaphore] { return semaphore->ss_Owner == nullptr; });
        semaphore->ss_QueueCount--;
        semaphore->ss_Owner = me;
    }
    semaphore->ss_NestCount++;
}

void ReleaseSemaphore(SignalSemaphore *semaphore)
{
    std::lock_guard<std::mutex> lock(SemaphoreLock);
    if (semaphore->ss_Owner != ThisTask() || semaphore->ss_NestCount <= 0)
        Fatal("ReleaseSemaphore of a semaphore this task does not hold");
    if (--semaphore->ss_NestCount == 0) {
        semaphore->ss_Owner = nullptr;
        SemaphoreFreed.notify_all();
    }
}

}  // namespace standin
