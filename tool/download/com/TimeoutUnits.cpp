/*
 * Gives the write and read timeout units in milliseconds after the platform's time scaling.
 */
#include "sorvind/TimeoutUnits.h"

#include "vrdn/platform/clock.h"

namespace sorvind {

uint32_t WriteUnitMs() { return vrdn::platform::ScaledMs(kWriteUnitMs); }

uint32_t ReadUnitMs() { return vrdn::platform::ScaledMs(kReadUnitMs); }

} // namespace sorvind
