/*
 * Provides shared helpers for the simulator programs. They block the stop signals so a program can
 * wait for them synchronously, parse bounded number arguments, and open and publish a pty-backed
 * COM port. They also print a ready line, wait until a stop signal, the phone leaving or a time
 * limit, take the port down, and turn journal violations into an exit status.
 */
#include "phonesim/ProgramSupport.h"

#include <algorithm>
#include <chrono>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <pthread.h>

namespace vrdn::phonesim {

namespace {
// How often a waiting program looks whether its phone has gone.
constexpr long kLeftPollMs = 100;
} // namespace

sigset_t BlockStopSignals() {
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGTERM);
    sigaddset(&stopSignals, SIGINT);
    // Blocked in the calling thread, and threads started afterwards inherit the mask. The signals
    // then wait for sigwait in WaitForStop instead of reaching their default handlers.
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);
    return stopSignals;
}

bool ParseNumberArgument(const std::string &text, int base, long long low, long long high, long long &value) {
    char *end = nullptr;
    // With base 10 and bounds 1 to 255: "12" gives 12, "12x" fails on the trailing x, "" fails
    // because nothing was parsed, and "300" fails the bound.
    const long long parsed = std::strtoll(text.c_str(), &end, base);
    // Out of range saturates, so the bounds also catch overflow.
    if (end == text.c_str() || *end != '\0' || parsed < low || parsed > high) {
        return false;
    }
    value = parsed;
    return true;
}

bool OpenAndPublish(PtyTransport &phone, const char *program, const std::string &comDir, int port,
                    const std::string &description) {
    if (phone.Open() && phone.Publish(comDir, port, description)) {
        return true;
    }
    std::fprintf(stderr, "%s: cannot publish COM%d in %s\n", program, port, comDir.c_str());
    return false;
}

void TellReady(const char *format, ...) {
    va_list arguments;
    va_start(arguments, format);
    std::vprintf(format, arguments);
    va_end(arguments);
    // Flushed so a parent reading stdout through a pipe sees the ready line at once rather than
    // when the buffer fills.
    std::fflush(stdout);
}

// When left is given, it is polled every kLeftPollMs; a negative limitMs means no time limit. For
// example, a limit of 250 with left set waits 100, 100 and then 50 ms before returning.
void WaitForStop(const sigset_t &stopSignals, const std::function<bool()> &left, long long limitMs) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(limitMs);
    while (!(left && left())) {
        long long stepMs = left ? kLeftPollMs : -1;
        if (limitMs >= 0) {
            const auto rest =
                std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now())
                    .count();
            if (rest <= 0) {
                return;
            }
            stepMs = stepMs < 0 ? rest : std::min<long long>(stepMs, rest);
        }
        // With no left callback and no limit, the call blocks until a stop signal arrives.
        if (stepMs < 0) {
            int signal = 0;
            sigwait(&stopSignals, &signal);
            return;
        }
        const timespec step{static_cast<time_t>(stepMs / 1000), static_cast<long>(stepMs % 1000) * 1000000L};
        // sigtimedwait returns a positive signal number when a signal arrives and -1 on timeout or
        // interruption, so only a real signal ends the wait early.
        if (sigtimedwait(&stopSignals, nullptr, &step) > 0) {
            return;
        }
    }
}

void Withdraw(PtyTransport &phone) {
    // The COM entry is removed before the line is hung up.
    phone.Unpublish();
    phone.HangUp();
}

int ReportViolations(const char *program, const std::vector<std::string> &violations) {
    for (const auto &text : violations) {
        std::fprintf(stderr, "%s: violation: %s\n", program, text.c_str());
    }
    return violations.empty() ? kExitOk : kExitViolations;
}

} // namespace vrdn::phonesim
