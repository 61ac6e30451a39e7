#include "RomPause.h"

#include <mutex>

#include "Timing.h"
#include "kestrant/TestHooks.h"

namespace {

std::mutex &RomPauseLock() {
    static std::mutex lock;
    return lock;
}

std::mutex &ObserverLock() {
    static std::mutex lock;
    return lock;
}

kestrant::testing::RomPauseObserver &Observer() {
    static auto *observer = new kestrant::testing::RomPauseObserver;
    return *observer;
}

void Notify(unsigned port, bool entering) {
    std::lock_guard<std::mutex> guard(ObserverLock());
    if (Observer()) {
        Observer()(port, entering);
    }
}

} // namespace

namespace kestrant {

void RomPause(unsigned port, uint32_t milliseconds) {
    std::lock_guard<std::mutex> guard(RomPauseLock());
    Notify(port, true);
    Pause(milliseconds);
    Notify(port, false);
}

namespace testing {
void SetRomPauseObserver(RomPauseObserver observer) {
    std::lock_guard<std::mutex> guard(ObserverLock());
    Observer() = std::move(observer);
}
} // namespace testing

} // namespace kestrant
