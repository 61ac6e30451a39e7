/*
 * Holds the process-wide legacy state: the active variant (starting as the mode-setter one), a
 * cancel flag, the length of a timeout unit, and a trace function. The trace function writes to
 * the debugger output only when the variant enables traces and the level does not exceed its
 * traceLevel.
 */
#include "legacy/LegacySettings.h"

#include "vrdn/platform/clock.h"
#include "vrdn/platform/debug.h"
#include <cstdarg>
#include <cstdio>

namespace legacy {

namespace {
constexpr uint32_t kUnitMs = 1000;
constexpr size_t kTraceLine = 512;

Variant current = kModeSetterVariant;
volatile uint8_t cancel = 0;

} // namespace

Variant &Settings() { return current; }

// The variant is stored by value, so changing the argument later does not affect the active
// settings.
void UseVariant(const Variant &variant) { current = variant; }

volatile uint8_t &CancelFlag() { return cancel; }

// 1000 ms passed through the platform scale; a divisor of 50 makes a unit 20 ms.
uint32_t UnitMs() { return vrdn::platform::ScaledMs(kUnitMs); }

void UpdaterTrace(uint32_t level, const char *format, ...) {
    // Lower levels are more important: under the mode-setter variant level 5 is written and level
    // 6 is dropped.
    if (!current.traces || level > current.traceLevel) {
        return;
    }
    char line[kTraceLine];
    va_list args;
    va_start(args, format);
    // Longer messages are truncated to 511 characters plus the terminator.
    std::vsnprintf(line, sizeof(line), format, args);
    va_end(args);
    vrdn::platform::DebugOutput(line);
}

} // namespace legacy
