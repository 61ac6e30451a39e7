#include "phonesim/ProgramSupport.h"

#include <cstdio>
#include <cstdlib>
#include <pthread.h>

namespace vrdn::phonesim {

sigset_t BlockStopSignals() {
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGTERM);
    sigaddset(&stopSignals, SIGINT);
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);
    return stopSignals;
}

bool ParseNumberArgument(const std::string &text, int base, long long low, long long high, long long &value) {
    char *end = nullptr;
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

int ReportViolations(const char *program, const std::vector<std::string> &violations) {
    for (const auto &text : violations) {
        std::fprintf(stderr, "%s: violation: %s\n", program, text.c_str());
    }
    return violations.empty() ? kExitOk : kExitViolations;
}

} // namespace vrdn::phonesim
