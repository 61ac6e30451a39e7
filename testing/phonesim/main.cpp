// phonesim: publishes a simulated phone on a pty as COMn in a COM folder, for
// programs and end-to-end tests in other processes.

#include <cstdio>
#include <memory>
#include <string>

#include "phonesim/ProgramArguments.h"
#include "phonesim/ProgramModeResponder.h"
#include "phonesim/ProgramSupport.h"
#include "phonesim/PtyTransport.h"

using namespace vrdn::phonesim;

namespace {
// Text shown when the arguments are refused.
constexpr const char *kUsage =
    "usage: phonesim --com-dir DIR --port N [--description TEXT] [--leave-after MS]\n";
// Upper bound for --leave-after: one day in milliseconds, 24 * 3600 * 1000 = 86,400,000.
constexpr long long kLongestStayMs = 24LL * 3600 * 1000;
} // namespace

int main(int argc, char **argv) {
    std::string description = PtyTransport::kPhoneDescription;
    // Stays -1 unless --leave-after is given, and the parser holds that option between 0 and
    // kLongestStayMs. The value goes to WaitForStop as it is.
    long long leaveAfterMs = -1;
    ProgramArguments arguments(kUsage, 10,
                               {{"--description", ProgramOption::Kind::Text,
                                 [&](const std::string &text, long long) {
                                     description = text;
                                     return true;
                                 }},
                                {"--leave-after", ProgramOption::Kind::Number,
                                 [&](const std::string &, long long number) {
                                     leaveAfterMs = number;
                                     return true;
                                 },
                                 0, kLongestStayMs}});
    if (!arguments.Parse(argc, argv)) {
        return arguments.RefusedStatus();
    }
    // The returned set is the one WaitForStop waits on later.
    const sigset_t stopSignals = BlockStopSignals();

    PtyTransport phone(std::make_shared<ProgramModeResponder>());
    if (!OpenAndPublish(phone, "phonesim", arguments.ComDir(), arguments.Port(), description)) {
        return kExitFailed;
    }
    TellReady("published COM%d %s\n", arguments.Port(), phone.SlavePath().c_str());
    WaitForStop(stopSignals, {}, leaveAfterMs);
    // Violations are read only after the line is withdrawn, so the record covers all the host sent
    // while it was published.
    Withdraw(phone);
    const int status = ReportViolations("phonesim", phone.Record().Violations());
    std::printf("removed COM%d\n", arguments.Port());
    return status;
}
