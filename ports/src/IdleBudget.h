#pragma once
// The time-out of the timed port calls: it runs only while no byte moves and
// starts again with every byte that does.

#include <algorithm>
#include <cstdint>

#include "vrdn/platform/clock.h"

namespace halvex::detail {

class IdleBudget {
public:
    explicit IdleBudget(int timeoutSeconds)
        : m_limitMs(int64_t(timeoutSeconds) * 1000), m_lastProgress(vrdn::platform::TickCount32()) {}

    void Progress() { m_lastProgress = vrdn::platform::TickCount32(); }
    bool Expired() const { return Idle() > m_limitMs; }
    // What one call may wait: the rest of the budget and a millisecond, at
    // least 1 and at most cap, so a call returns as soon as the budget is out.
    uint32_t CallWaitMs(uint32_t cap) const {
        return static_cast<uint32_t>(std::clamp<int64_t>(m_limitMs - Idle() + 1, 1, cap));
    }

private:
    int64_t Idle() const { return static_cast<int64_t>(vrdn::platform::TickCount32() - m_lastProgress); }

    int64_t m_limitMs;
    uint32_t m_lastProgress;
};

} // namespace halvex::detail
