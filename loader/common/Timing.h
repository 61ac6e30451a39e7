#pragma once
// Pauses and time-outs go through the platform's scale, so tests can shorten
// them without touching the defaults.

#include <algorithm>
#include <cstdint>

#include "vrdn/platform/clock.h"

namespace kestrant {

inline void Pause(uint32_t milliseconds) { vrdn::platform::SleepMs(vrdn::platform::ScaledMs(milliseconds)); }

// A port time-out in whole seconds, never below one.
inline int ScaledSeconds(int seconds) {
    const uint32_t scaled = vrdn::platform::ScaledMs(static_cast<uint32_t>(seconds) * 1000u) / 1000u;
    return static_cast<int>(std::max<uint32_t>(scaled, 1u));
}

} // namespace kestrant
