// phonesim-bootrom: a phone in boot ROM on a pty published as COMn, playing
// version 1 or 2 of the boot-ROM download until SIGINT or SIGTERM. It prints
// every image it received and every protocol violation it found.

#include <csignal>
#include <cstdio>
#include <memory>
#include <string>

#include "phonesim/BootRomV1Phone.h"
#include "phonesim/BootRomV2Phone.h"
#include "phonesim/ProgramSupport.h"
#include "phonesim/PtyTransport.h"

namespace {

using namespace vrdn::phonesim;

constexpr const char *kUsage =
    "usage: phonesim-bootrom --com-dir DIR --port N [--version 1|2] [--sector-size BYTES]\n";

struct Options {
    std::string comDir;
    long long port = 0;
    long long version = 1;
    long long sectorSize = BootRomV1Phone::kDefaultSectorSize;
};

bool Parse(int argc, char **argv, Options *options) {
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string flag = argv[i];
        const char *value = argv[i + 1];
        bool ok = false;
        if (flag == "--com-dir") {
            options->comDir = value;
            ok = true;
        } else if (flag == "--port") {
            ok = ParseNumberArgument(value, 0, 1, 255, options->port);
        } else if (flag == "--version") {
            ok = ParseNumberArgument(value, 0, 1, 2, options->version);
        } else if (flag == "--sector-size") {
            ok = ParseNumberArgument(value, 0, 1, 0x84000, options->sectorSize);
        }
        if (!ok) {
            return false;
        }
    }
    return argc % 2 == 1 && !options->comDir.empty() && options->port != 0;
}

} // namespace

int main(int argc, char **argv) {
    Options options;
    if (!Parse(argc, argv, &options)) {
        std::fputs(kUsage, stderr);
        return kExitUsage;
    }
    sigset_t stopSignals = BlockStopSignals();

    auto memory = std::make_shared<BootRomMemory>();
    std::shared_ptr<PhoneSide> side;
    if (options.version == 1) {
        BootRomV1Phone::Behaviour behaviour;
        behaviour.defaultSectorSize = static_cast<uint32_t>(options.sectorSize);
        side = std::make_shared<BootRomV1Phone>(behaviour, memory);
    } else {
        side = std::make_shared<BootRomV2Phone>(BootRomV2Phone::Behaviour{}, memory);
    }
    PtyTransport phone(side);
    if (!OpenAndPublish(phone, "phonesim-bootrom", options.comDir, static_cast<int>(options.port))) {
        return kExitFailed;
    }
    std::printf("boot ROM v%lld on COM%lld %s\n", options.version, options.port, phone.SlavePath().c_str());
    std::fflush(stdout);

    int signal = 0;
    sigwait(&stopSignals, &signal);
    phone.Unpublish();
    phone.HangUp();
    for (uint32_t address : memory->Addresses()) {
        std::printf("image at 0x%08x: %zu bytes\n", address, memory->ImageAt(address)->size());
    }
    return ReportViolations("phonesim-bootrom", phone.Record().Violations());
}
