#pragma once
// What the simulated phone programs share: their exit codes, the stop
// signals they wait for, number arguments, publishing their phone and
// reporting the violations it found.

#include <csignal>
#include <functional>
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
// Prints the program's ready line on stdout at once.
void TellReady(const char *format, ...) __attribute__((format(printf, 1, 2)));
// Waits for a stop signal, until left() (if given) says the phone has gone,
// or for limitMs milliseconds (if not negative), whichever comes first.
void WaitForStop(const sigset_t &stopSignals, const std::function<bool()> &left = {}, long long limitMs = -1);
// Withdraws the phone: its entry goes, then the line.
void Withdraw(PtyTransport &phone);
// Tells stderr "<program>: violation: <text>" for each; returns the exit code.
int ReportViolations(const char *program, const std::vector<std::string> &violations);

} // namespace vrdn::phonesim
