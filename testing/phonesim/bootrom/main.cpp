// phonesim-bootrom: a phone in boot ROM on a pty published as COMn, playing
// version 1 or 2 of the boot-ROM download until SIGINT or SIGTERM. It prints
// every image it received and every protocol violation it found.

#include <cstdio>
#include <memory>
#include <string>

#include "phonesim/BootRomV1Phone.h"
#include "phonesim/BootRomV2Phone.h"
#include "phonesim/ProgramArguments.h"
#include "phonesim/ProgramSupport.h"
#include "phonesim/PtyTransport.h"

using namespace vrdn::phonesim;

namespace {
constexpr const char *kUsage =
    "usage: phonesim-bootrom --com-dir DIR --port N [--version 1|2] [--sector-size BYTES]\n";
constexpr long long kLargestSector = 0x84000;
} // namespace

int main(int argc, char **argv) {
    long long version = 1;
    long long sectorSize = BootRomV1Phone::kDefaultSectorSize;
    const auto keep = [](long long &into) {
        return [&into](const std::string &, long long number) {
            into = number;
            return true;
        };
    };
    ProgramArguments arguments(
        kUsage, 0,
        {{"--version", ProgramOption::Kind::Number, keep(version), 1, 2},
         {"--sector-size", ProgramOption::Kind::Number, keep(sectorSize), 1, kLargestSector}});
    if (!arguments.Parse(argc, argv)) {
        return kExitUsage;
    }
    const sigset_t stopSignals = BlockStopSignals();

    auto memory = std::make_shared<BootRomMemory>();
    std::shared_ptr<PhoneSide> side;
    if (version == 1) {
        BootRomV1Phone::Behaviour behaviour;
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
    for (uint32_t address : memory->Addresses()) {
        std::printf("image at 0x%08x: %zu bytes\n", address, memory->ImageAt(address)->size());
    }
    return ReportViolations("phonesim-bootrom", phone.Record().Violations());
}
