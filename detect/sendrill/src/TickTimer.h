#pragma once
// The one-second tick of the waiting loop.

#include <cstdint>

namespace vrdn::sendrill {

class TickTimer {
public:
    virtual ~TickTimer() = default;
    // False when the timer cannot be made.
    virtual bool Start() = 0;
    // How long until the next tick is due (0: due now).
    virtual int MsUntilNextTick() = 0;
    // The ticks that fell due since the last call, without waiting; each
    // expiry is one tick, so ticks stay seconds when a scan ran long.
    virtual std::uint64_t TakeTicks() = 0;
    virtual void Stop() = 0;
};

} // namespace vrdn::sendrill
