#pragma once
// The older download variant's settings: one second per time-out unit in
// both directions, its own default units, and traces to the debugger output
// only. The mode-setting programs and the serial boot loader carry different
// presets.

#include <cstdint>

namespace legacy {

struct Variant {
    bool traces = true;      // false: no traces at all
    uint32_t traceLevel = 5; // traces of this level or lower are written
    uint8_t writeUnits = 20; // default units of a timed write
    uint8_t readUnits = 10;  // default units of a timed read
};

// Harnet and Sevrin.
inline constexpr Variant kModeSetterVariant{true, 5, 20, 10};
// Ulvaro: no traces, reads give up after one unit.
inline constexpr Variant kBootLoaderVariant{false, 0, 20, 1};

// The process's variant (the mode setters' preset until a program picks).
Variant &Settings();
void UseVariant(const Variant &variant);
// The variant's cancel flag: a request to stop the running download.
volatile uint8_t &CancelFlag();

// Length of one time-out unit: 1000 ms, shortened in tests by the platform's
// time-out divisor as the newer code's units are.
uint32_t UnitMs();

// Writes a formatted line to the debugger output when the variant traces
// at level.
void UpdaterTrace(uint32_t level, const char *format, ...) __attribute__((format(printf, 2, 3)));

} // namespace legacy
