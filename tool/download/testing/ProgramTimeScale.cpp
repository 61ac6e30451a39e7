// Compiled into the programs of the test tree only: VRDN_TEST_UNIT_MS, read
// once at start, gives the length of a read unit in milliseconds (1 to
// 60000) and so the platform's time-out divisor for the whole program. The
// end-to-end tests run the programs as separate processes and cannot set
// the divisor any other way.

#include <cstdlib>

#include "sorvind/TimeoutUnits.h"
#include "vrdn/platform/clock.h"

namespace {

[[maybe_unused]] const bool scaled = [] {
    const char *text = std::getenv("VRDN_TEST_UNIT_MS");
    if (text == nullptr || *text < '0' || *text > '9') {
        return false;
    }
    char *end = nullptr;
    const unsigned long unit = std::strtoul(text, &end, 10);
    if (*end != '\0' || unit == 0 || unit > sorvind::kReadUnitMs) {
        return false;
    }
    vrdn::platform::testing::SetTimeoutDivisor(static_cast<uint32_t>(sorvind::kReadUnitMs / unit));
    return true;
}();

} // namespace
