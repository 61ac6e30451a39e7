// phonesim: publishes a simulated phone on a pty as COMn in a COM folder, for
// programs and end-to-end tests in other processes.

#include <csignal>
#include <cstdio>
#include <ctime>
#include <string>

#include "phonesim/ProgramModeResponder.h"
#include "phonesim/ProgramSupport.h"
#include "phonesim/PtyTransport.h"

namespace {

using namespace vrdn::phonesim;

constexpr const char *kUsage =
    "usage: phonesim --com-dir DIR --port N [--description TEXT] [--leave-after MS]\n";

struct Options {
    std::string comDir;
    int port = 0;
    std::string description = PtyTransport::kPhoneDescription;
    long leaveAfterMs = -1;
};

bool Parse(int argc, char **argv, Options *options) {
    for (int i = 1; i < argc; ++i) {
        const std::string flag = argv[i];
        if (i + 1 >= argc) {
            return false;
        }
        const char *value = argv[++i];
        long long number = 0;
        if (flag == "--com-dir") {
            options->comDir = value;
        } else if (flag == "--port" && ParseNumberArgument(value, 10, 1, 255, number)) {
            options->port = static_cast<int>(number);
        } else if (flag == "--description") {
            options->description = value;
        } else if (flag == "--leave-after" && ParseNumberArgument(value, 10, 0, 24L * 3600 * 1000, number)) {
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
    sigset_t stopSignals = BlockStopSignals();

    auto side = std::make_shared<ProgramModeResponder>();
    PtyTransport phone(side);
    if (!OpenAndPublish(phone, "phonesim", options.comDir, options.port, options.description)) {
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
    const int status = ReportViolations("phonesim", phone.Record().Violations());
    std::printf("removed COM%d\n", options.port);
    return status;
}
