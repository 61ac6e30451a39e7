#pragma once
// What the simulated phone programs share: their exit codes, the stop
// signals they wait for, number arguments, publishing their phone and
// reporting the violations it found.

#include <csignal>
#include <string>
#include <vector>

#include "phonesim/PtyTransport.h"

namespace vrdn::phonesim {

inline constexpr int kExitOk = 0;
inline constexpr int kExitFailed = 1;
inline constexpr int kExitUsage = 2;
inline constexpr int kExitViolations = 3;

// Blocks SIGTERM and SIGINT in the calling thread and the threads it starts
// later, so the program can wait for them; returns the set.
sigset_t BlockStopSignals();
// text as a whole number in base (0: with C prefixes), within [low, high].
bool ParseNumberArgument(const std::string &text, int base, long long low, long long high, long long &value);
// Opens phone and publishes it as COM<port> in comDir; on failure tells
// stderr "<program>: cannot publish COM<port> in <comDir>".
bool OpenAndPublish(PtyTransport &phone, const char *program, const std::string &comDir, int port,
                    const std::string &description = PtyTransport::kPhoneDescription);
// Tells stderr "<program>: violation: <text>" for each; returns the exit code.
int ReportViolations(const char *program, const std::vector<std::string> &violations);

} // namespace vrdn::phonesim
