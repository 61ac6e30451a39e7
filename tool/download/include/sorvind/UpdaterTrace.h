#pragma once
// Levelled traces of the download code: to the per-run log file while one
// is open and to the debugger output, never to the standard output. Traces
// carry kinds and lengths, never IMEI bytes.

#include <cstdint>
#include <cstdio>
#include <string>

namespace sorvind {

// Lines are cut at this many characters.
constexpr size_t kMaxTraceLength = 511;

// Written when level is not above the trace level.
void UpdaterTrace(uint32_t level, const char *format, ...) __attribute__((format(printf, 2, 3)));

// The per-run log file "vrdnUSBDl_<month>_<day>_<hour>_<minute>_<second>.txt"
// in the current folder becomes the log file; 201 (after printing why) when
// it cannot be created.
int OpenRunLogFile();
// Later traces go to the debugger output only.
void CloseRunLogFile();
bool RunLogFileOpen();
// The name the log file gets at this local time.
std::string RunLogFileName(int64_t seconds);

} // namespace sorvind
