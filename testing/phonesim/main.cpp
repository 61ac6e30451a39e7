// phonesim: publishes a simulated phone on a pty as COMn in a COM folder, for
// programs and end-to-end tests in other processes.

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>

#include "phonesim/ProgramModeResponder.h"
#include "phonesim/PtyTransport.h"

namespace {

constexpr int kExitOk = 0;
constexpr int kExitFailed = 1;
constexpr int kExitUsage = 2;
constexpr int kExitViolations = 3;
constexpr const char *kUsage =
    "usage: phonesim --com-dir DIR --port N [--description TEXT] [--leave-after MS]\n";

struct Options {
    std::string comDir;
    int port = 0;
    std::string description = vrdn::phonesim::PtyTransport::kPhoneDescription;
    long leaveAfterMs = -1;
};

bool ParseNumber(const char *text, long low, long high, long *value) {
    char *end = nullptr;
    errno = 0;
    const long parsed = std::strtol(text, &end, 10);
    if (errno != 0 || end == text || *end != '\0' || parsed < low || parsed > high) {
        return false;
    }
    *value = parsed;
    return true;
}

bool Parse(int argc, char **argv, Options *options) {
    for (int i = 1; i < argc; ++i) {
        const std::string flag = argv[i];
        if (i + 1 >= argc) {
            return false;
        }
        const char *value = argv[++i];
        long number = 0;
        if (flag == "--com-dir") {
            options->comDir = value;
        } else if (flag == "--port" && ParseNumber(value, 1, 255, &number)) {
            options->port = static_cast<int>(number);
        } else if (flag == "--description") {
            options->description = value;
        } else if (flag == "--leave-after" && ParseNumber(value, 0, 24L * 3600 * 1000, &number)) {
            options->leaveAfterMs = number;
        } else {
            return false;
        }
    }
    return !options->comDir.empty() && options->port != 0;
}

} // namespace

int main(int argc, char **argv) {
    Options options;
    if (!Parse(argc, argv, &options)) {
        std::fputs(kUsage, stderr);
        return kExitUsage;
    }
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGTERM);
    sigaddset(&stopSignals, SIGINT);
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);

    auto side = std::make_shared<vrdn::phonesim::ProgramModeResponder>();
    vrdn::phonesim::PtyTransport phone(side);
    if (!phone.Open() || !phone.Publish(options.comDir, options.port, options.description)) {
        std::fprintf(stderr, "phonesim: cannot publish COM%d in %s\n", options.port, options.comDir.c_str());
        return kExitFailed;
    }
    std::printf("published COM%d %s\n", options.port, phone.SlavePath().c_str());
    std::fflush(stdout);

    if (options.leaveAfterMs >= 0) {
        timespec wait{options.leaveAfterMs / 1000, (options.leaveAfterMs % 1000) * 1000000L};
        sigtimedwait(&stopSignals, nullptr, &wait);
    } else {
        int signal = 0;
        sigwait(&stopSignals, &signal);
    }
    phone.Unpublish();
    phone.HangUp();
    const auto violations = phone.Record().Violations();
    for (const auto &text : violations) {
        std::fprintf(stderr, "phonesim: violation: %s\n", text.c_str());
    }
    std::printf("removed COM%d\n", options.port);
    return violations.empty() ? kExitOk : kExitViolations;
}
