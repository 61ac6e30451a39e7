#include "legacy/LegacySettings.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>

#include "vrdn/platform/debug.h"

namespace legacy {

namespace {
constexpr uint32_t kUnitMs = 1000;
constexpr size_t kTraceLine = 512;

Variant current = kModeSetterVariant;
volatile uint8_t cancel = 0;

uint32_t TestUnitMs() {
#ifdef VRDN_TEST_HOOKS
    static const uint32_t unit = [] {
        const char *text = std::getenv("VRDN_TEST_UNIT_MS");
        char *end = nullptr;
        const unsigned long value = text != nullptr ? std::strtoul(text, &end, 10) : 0;
        return text != nullptr && *text != '\0' && *end == '\0' && value <= kUnitMs
                   ? static_cast<uint32_t>(value)
                   : 0u;
    }();
    return unit;
#else
    return 0;
#endif
}
} // namespace

Variant &Settings() { return current; }

void UseVariant(const Variant &variant) { current = variant; }

volatile uint8_t &CancelFlag() { return cancel; }

uint32_t UnitMs() {
    const uint32_t test = TestUnitMs();
    return test != 0 ? test : kUnitMs;
}

void UpdaterTrace(uint32_t level, const char *format, ...) {
    if (!current.traces || level > current.traceLevel) {
        return;
    }
    char line[kTraceLine];
    va_list args;
    va_start(args, format);
    std::vsnprintf(line, sizeof(line), format, args);
    va_end(args);
    vrdn::platform::DebugOutput(line);
}

} // namespace legacy
