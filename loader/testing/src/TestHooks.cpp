// The test tree's side of the library's seams: the hooks tests install and
// the counts they read.

#include <atomic>
#include <mutex>

#include "TestSeams.h"
#include "kestrant/TestHooks.h"
#include "kestrant/VrdnKestrantTestHooks.h"

namespace {
// Library seam calls land here, and test calls read or replace what they left. The loader count
// sits in an atomic, so LoaderCount needs no lock. The allocation-failure hook and the ROM-pause
// observer share one mutex, so a test swapping a hook never overlaps a library thread that is
// calling it. The mutex is held while a hook runs, so a hook that called one of these setters
// would block on it.
std::atomic<size_t> g_loaderCount{0};

std::mutex &HookMutex() {
    static std::mutex mutex;
    return mutex;
}
kestrant::testing::AllocationFailure &AllocationHook() {
    // Created on first use and never deleted, so calls made during static destruction still find a
    // live object.
    static auto *hook = new kestrant::testing::AllocationFailure;
    return *hook;
}
kestrant::testing::RomPauseObserver &PauseObserver() {
    static auto *observer = new kestrant::testing::RomPauseObserver;
    return *observer;
}
} // namespace

namespace kestrant::seams {
void LoaderCountChanged(size_t count) { g_loaderCount.store(count); }

bool FailAllocation(size_t bytes) {
    std::lock_guard lock(HookMutex());
    // An unset hook fails no allocation.
    return AllocationHook() && AllocationHook()(bytes);
}

void RomPauseChanged(unsigned port, bool entering) {
    std::lock_guard lock(HookMutex());
    if (PauseObserver())
        PauseObserver()(port, entering);
}
} // namespace kestrant::seams

namespace kestrant::testing {
size_t LoaderCount() { return g_loaderCount.load(); }

void SetAllocationFailure(AllocationFailure failure) {
    std::lock_guard lock(HookMutex());
    AllocationHook() = std::move(failure);
}

void SetRomPauseObserver(RomPauseObserver observer) {
    std::lock_guard lock(HookMutex());
    PauseObserver() = std::move(observer);
}
} // namespace kestrant::testing
