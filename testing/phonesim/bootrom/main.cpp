// phonesim-bootrom: a phone in boot ROM on a pty published as COMn, playing
// version 1 or 2 of the boot-ROM download until SIGINT or SIGTERM: images,
// read-backs, the speed change, and a driver first when asked. It prints the
// driver and every image it received and every protocol violation it found.

#include <cstdio>
#include <memory>
#include <string>
#include <type_traits>

#include "phonesim/BootRomV1Phone.h"
#include "phonesim/BootRomV2Phone.h"
#include "phonesim/ProgramArguments.h"
#include "phonesim/ProgramSupport.h"
#include "phonesim/PtyTransport.h"

using namespace vrdn::phonesim;

namespace {
constexpr const char *kUsage =
    "usage: phonesim-bootrom --com-dir DIR --port N [--version 1|2] [--sector-size BYTES]\n"
    "                        [--driver-size BYTES [--no-driver-speed-change]] [--wait-byte]\n"
    "                        [--quiet-start] [--not-ready N] [--largest-image BYTES]\n";
// Upper bounds for the numeric options below.
constexpr long long kLargestSector = 0x84000;
constexpr long long kLargestDriver = 1LL << 24;
constexpr long long kMostNotReady = 1000;
} // namespace

int main(int argc, char **argv) {
    long long version = 1;
    long long sectorSize = BootRomV1Phone::kDefaultSectorSize;
    BootRomV1Phone::Behaviour behaviour;
    // The option's range is checked before the number is kept.
    const auto keep = [](auto &into) {
        return [&into](const std::string &, long long number) {
            into = static_cast<std::remove_reference_t<decltype(into)>>(number);
            return true;
        };
    };
    // A switch always sets its flag to the fixed value, so --no-driver-speed-change clears a flag
    // that is on by default.
    const auto on = [](bool &flag, bool value) {
        return [&flag, value](const std::string &, long long) {
            flag = value;
            return true;
        };
    };
    ProgramArguments arguments(
        kUsage, 0,
        {{"--version", ProgramOption::Kind::Number, keep(version), 1, 2},
         {"--sector-size", ProgramOption::Kind::Number, keep(sectorSize), 1, kLargestSector},
         {"--driver-size", ProgramOption::Kind::Number, keep(behaviour.driverSize), 1, kLargestDriver},
         {"--no-driver-speed-change", ProgramOption::Kind::Switch, on(behaviour.driverSpeedChange, false)},
         {"--wait-byte", ProgramOption::Kind::Switch, on(behaviour.waitByte, true)},
         {"--quiet-start", ProgramOption::Kind::Switch, on(behaviour.quietStart, true)},
         {"--not-ready", ProgramOption::Kind::Number, keep(behaviour.notReadyAnswers), 0, kMostNotReady},
         {"--largest-image", ProgramOption::Kind::Number, keep(behaviour.largestImage), 1,
          BootRomV1Phone::kLargestImage}});
    if (!arguments.Parse(argc, argv)) {
        return arguments.RefusedStatus();
    }
    const sigset_t stopSignals = BlockStopSignals();

    auto memory = std::make_shared<BootRomMemory>();
    std::shared_ptr<PhoneSide> side;
    // Only version 1 uses the options: version 2 runs with a default Behaviour, and the sector
    // size is copied only here.
    if (version == 1) {
        behaviour.defaultSectorSize = static_cast<uint32_t>(sectorSize);
        side = std::make_shared<BootRomV1Phone>(behaviour, memory);
    } else {
        side = std::make_shared<BootRomV2Phone>(BootRomV2Phone::Behaviour{}, memory);
    }
    PtyTransport phone(side);
    if (!OpenAndPublish(phone, "phonesim-bootrom", arguments.ComDir(), arguments.Port())) {
        return kExitFailed;
    }
    TellReady("boot ROM v%lld on COM%d %s\n", version, arguments.Port(), phone.SlavePath().c_str());
    WaitForStop(stopSignals);
    Withdraw(phone);
    // The report comes after Withdraw, listing the driver and then each image in the order
    // Addresses returns them.
    if (!memory->Driver().empty()) {
        std::printf("driver: %zu bytes\n", memory->Driver().size());
    }
    for (uint32_t address : memory->Addresses()) {
        std::printf("image at 0x%08x: %zu bytes\n", address, memory->ImageAt(address)->size());
    }
    // The exit status comes from the recorded violations.
    return ReportViolations("phonesim-bootrom", phone.Record().Violations());
}
