// phonesim-heartbeat: the mode-setting program's partner on a pty published
// as COMn until SIGINT or SIGTERM. Once the host has set up its line it
// greets with its heartbeat 0x77, takes one mode byte and answers 0x77. It
// prints the mode byte it got and every protocol violation it found.

#include <cstdio>
#include <memory>
#include <string>

#include "phonesim/HeartbeatPhone.h"
#include "phonesim/ProgramArguments.h"
#include "phonesim/ProgramSupport.h"
#include "phonesim/PtyTransport.h"

using namespace vrdn::phonesim;

namespace {
constexpr const char *kUsage = "usage: phonesim-heartbeat --com-dir DIR --port N [--no-greeting]\n";
} // namespace

int main(int argc, char **argv) {
    HeartbeatPhone::Behaviour behaviour;
    ProgramArguments arguments(
        kUsage, 0,
        {{"--no-greeting", ProgramOption::Kind::Switch, [&behaviour](const std::string &, long long) {
              behaviour.greeting.clear();
              return true;
          }}});
    if (!arguments.Parse(argc, argv)) {
        return arguments.RefusedStatus();
    }
    const sigset_t stopSignals = BlockStopSignals();

    auto side = std::make_shared<HeartbeatPhone>(behaviour);
    PtyTransport line(side);
    if (!OpenAndPublish(line, "phonesim-heartbeat", arguments.ComDir(), arguments.Port())) {
        return kExitFailed;
    }
    TellReady("heartbeat phone on COM%d %s\n", arguments.Port(), line.SlavePath().c_str());
    WaitForStop(stopSignals);
    Withdraw(line);
    if (const auto mode = side->Mode()) {
        std::printf("mode byte 0x%02x\n", *mode);
    } else {
        std::printf("no mode byte\n");
    }
    return ReportViolations("phonesim-heartbeat", line.Record().Violations());
}
