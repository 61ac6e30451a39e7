#include "sorvind/TimeoutUnits.h"

#include <cstdlib>

#include "vrdn/platform/clock.h"

namespace sorvind {

namespace {

// 0: no test length set.
uint32_t TestUnitMs() {
#ifdef VRDN_TEST_HOOKS
    static const uint32_t unit = [] {
        const char *text = std::getenv("VRDN_TEST_UNIT_MS");
        if (text == nullptr || *text == '\0') {
            return 0ul;
        }
        char *end = nullptr;
        const unsigned long value = std::strtoul(text, &end, 10);
        return *end == '\0' && value > 0 && value <= kWriteUnitMs ? value : 0ul;
    }();
    return unit;
#else
    return 0;
#endif
}

} // namespace

uint32_t WriteUnitMs() {
    const uint32_t test = TestUnitMs();
    return test != 0 ? test : vrdn::platform::ScaledMs(kWriteUnitMs);
}

uint32_t ReadUnitMs() {
    const uint32_t test = TestUnitMs();
    return test != 0 ? test : vrdn::platform::ScaledMs(kReadUnitMs);
}

} // namespace sorvind
