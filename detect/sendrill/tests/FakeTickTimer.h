#pragma once
// A tick timer for tests: each take gives ticksPerTake ticks (0: it never
// ticks), and Start can be made to fail.

#include <atomic>

#include "TickTimer.h"

namespace vrdn::sendrill::testing {

class FakeTickTimer : public TickTimer {
public:
    struct Record {
        std::atomic<int> starts{0};
        std::atomic<int> stops{0};
        std::atomic<int> takes{0};
    };

    FakeTickTimer(Record &record, std::uint64_t ticksPerTake, bool failStart = false)
        : record_(record), ticksPerTake_(ticksPerTake), failStart_(failStart) {}

    bool Start() override {
        ++record_.starts;
        return !failStart_;
    }
    // Never ticking: the loop waits in long slices.
    int MsUntilNextTick() override { return ticksPerTake_ > 0 ? 0 : 60000; }
    std::uint64_t TakeTicks() override {
        ++record_.takes;
        return ticksPerTake_;
    }
    void Stop() override { ++record_.stops; }

private:
    Record &record_;
    std::uint64_t ticksPerTake_;
    bool failStart_;
};

} // namespace vrdn::sendrill::testing
