// phonesim-bootrom: a phone in boot ROM on a pty published as COMn, playing
// version 1 or 2 of the boot-ROM download until SIGINT or SIGTERM. It prints
// every image it received and every protocol violation it found.

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "phonesim/BootRomV1Phone.h"
#include "phonesim/BootRomV2Phone.h"
#include "phonesim/PtyTransport.h"

namespace {

constexpr int kExitOk = 0;
constexpr int kExitFailed = 1;
constexpr int kExitUsage = 2;
constexpr int kExitViolations = 3;
constexpr const char *kUsage =
    "usage: phonesim-bootrom --com-dir DIR --port N [--version 1|2] [--sector-size BYTES]\n";

struct Options {
    std::string comDir;
    long port = 0;
    long version = 1;
    long sectorSize = vrdn::phonesim::BootRomV1Phone::kDefaultSectorSize;
};

bool ParseNumber(const char *text, long low, long high, long *value) {
    char *end = nullptr;
    const long parsed = std::strtol(text, &end, 0);
    if (end == text || *end != '\0' || parsed < low || parsed > high) {
        return false;
    }
    *value = parsed;
    return true;
}

bool Parse(int argc, char **argv, Options *options) {
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string flag = argv[i];
        const char *value = argv[i + 1];
        bool ok = false;
        if (flag == "--com-dir") {
            options->comDir = value;
            ok = true;
        } else if (flag == "--port") {
            ok = ParseNumber(value, 1, 255, &options->port);
        } else if (flag == "--version") {
            ok = ParseNumber(value, 1, 2, &options->version);
        } else if (flag == "--sector-size") {
            ok = ParseNumber(value, 1, 0x84000, &options->sectorSize);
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
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGTERM);
    sigaddset(&stopSignals, SIGINT);
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);

    auto memory = std::make_shared<vrdn::phonesim::BootRomMemory>();
    std::shared_ptr<vrdn::phonesim::PhoneSide> side;
    if (options.version == 1) {
        vrdn::phonesim::BootRomV1Phone::Behaviour behaviour;
        behaviour.defaultSectorSize = static_cast<uint32_t>(options.sectorSize);
        side = std::make_shared<vrdn::phonesim::BootRomV1Phone>(behaviour, memory);
    } else {
        side = std::make_shared<vrdn::phonesim::BootRomV2Phone>(vrdn::phonesim::BootRomV2Phone::Behaviour{},
                                                                memory);
    }
    vrdn::phonesim::PtyTransport phone(side);
    if (!phone.Open() || !phone.Publish(options.comDir, static_cast<int>(options.port))) {
        std::fprintf(stderr, "phonesim-bootrom: cannot publish COM%ld in %s\n", options.port,
                     options.comDir.c_str());
        return kExitFailed;
    }
    std::printf("boot ROM v%ld on COM%ld %s\n", options.version, options.port, phone.SlavePath().c_str());
    std::fflush(stdout);

    int signal = 0;
    sigwait(&stopSignals, &signal);
    phone.Unpublish();
    phone.HangUp();
    for (uint32_t address : memory->Addresses()) {
        std::printf("image at 0x%08x: %zu bytes\n", address, memory->ImageAt(address)->size());
    }
    const auto violations = phone.Record().Violations();
    for (const auto &text : violations) {
        std::fprintf(stderr, "phonesim-bootrom: violation: %s\n", text.c_str());
    }
    return violations.empty() ? kExitOk : kExitViolations;
}
