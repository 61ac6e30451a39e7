// phonesim-uploader: a phone for the application uploader on a pty
// published as COMn until SIGINT or SIGTERM. It prints the size of the image
// it received, the host rates it saw and every protocol violation it found.

#include <cstdio>
#include <memory>
#include <string>

#include "phonesim/ProgramArguments.h"
#include "phonesim/ProgramSupport.h"
#include "phonesim/PtyTransport.h"
#include "phonesim/UploaderPhone.h"

using namespace vrdn::phonesim;

namespace {
// Given to the parser, and also printed below when --image-size is missing.
constexpr const char *kUsage = "usage: phonesim-uploader --com-dir DIR --port N --image-size BYTES "
                               "[--no-driver] [--no-final-heartbeat]\n";
// Upper bound for --image-size, which is 1 GiB. The option's range is 1 to this value.
constexpr long long kLargestImage = 1LL << 30;
} // namespace

int main(int argc, char **argv) {
    UploaderPhone::Behaviour behaviour;
    long long imageSize = 0;
    ProgramArguments arguments(
        kUsage, 0,
        {{"--image-size", ProgramOption::Kind::Number,
          [&imageSize](const std::string &, long long number) {
              // Called with the parsed number; the bounds 1 and kLargestImage follow the callback.
              imageSize = number;
              return true;
          },
          1, kLargestImage},
         {"--no-driver", ProgramOption::Kind::Switch,
          [&behaviour](const std::string &, long long) {
              behaviour.heartbeat = false;
              return true;
          }},
         {"--no-final-heartbeat", ProgramOption::Kind::Switch, [&behaviour](const std::string &, long long) {
              behaviour.heartbeatAfterImage = false;
              return true;
          }}});
    if (!arguments.Parse(argc, argv)) {
        return arguments.RefusedStatus();
    }
    // A value still at 0 means the option was not given, and the image size is required.
    if (imageSize == 0) {
        std::fputs(kUsage, stderr);
        return kExitUsage;
    }
    behaviour.imageSize = static_cast<size_t>(imageSize);
    // The stop signals are blocked before the transport is set up, and WaitForStop waits for them
    // later.
    const sigset_t stopSignals = BlockStopSignals();

    auto side = std::make_shared<UploaderPhone>(behaviour);
    PtyTransport line(side);
    // A failure to open or publish the pty ends the program with kExitFailed.
    if (!OpenAndPublish(line, "phonesim-uploader", arguments.ComDir(), arguments.Port())) {
        return kExitFailed;
    }
    TellReady("uploader phone on COM%d %s\n", arguments.Port(), line.SlavePath().c_str());
    WaitForStop(stopSignals);
    // The phone's image and rates are read only after the line is withdrawn at stop.
    Withdraw(line);
    std::printf("image: %zu bytes\n", side->Image().size());
    for (uint32_t rate : side->Rates()) {
        std::printf("host rate after speed change: %u\n", rate);
    }
    // The exit status comes from the violations that the line's record collected.
    return ReportViolations("phonesim-uploader", line.Record().Violations());
}
