// phonesim-flashloader: a phone running the flash loader on a pty published
// as COMn. It plays until SIGINT or SIGTERM, or until the host resets it, and
// then prints what it received and every protocol violation it found.

#include <csignal>
#include <cstdio>
#include <ctime>
#include <memory>
#include <string>

#include "phonesim/FlashLoaderPhone.h"
#include "phonesim/ProgramSupport.h"
#include "phonesim/PtyTransport.h"

namespace {

using namespace vrdn::phonesim;

constexpr long kPollMs = 100;
constexpr const char *kUsage =
    "usage: phonesim-flashloader --com-dir DIR --port N [--memory-size BYTES] [--sector-size BYTES]\n"
    "                            [--record-transfer BYTES] [--upload-block BYTES] [--skip-checksums 0|1]\n";

struct Options {
    std::string comDir;
    long long port = 0;
    long long memorySize = static_cast<long long>(FlashLoaderMemory::kMinimumSize);
    FlashLoaderSettings settings;
};

bool Parse(int argc, char **argv, Options *options) {
    constexpr long long kLargestSector = FlashLoaderSettings::kLargestSector;
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string flag = argv[i];
        const char *value = argv[i + 1];
        long long number = 0;
        bool ok = false;
        if (flag == "--com-dir") {
            options->comDir = value;
            ok = true;
        } else if (flag == "--port") {
            ok = ParseNumberArgument(value, 0, 1, 255, options->port);
        } else if (flag == "--memory-size") {
            ok = ParseNumberArgument(value, 0, 1, 1LL << 40, options->memorySize);
        } else if (flag == "--sector-size" && ParseNumberArgument(value, 0, 1, kLargestSector, number)) {
            options->settings.sectorSize = static_cast<uint32_t>(number);
            ok = true;
        } else if (flag == "--record-transfer" && ParseNumberArgument(value, 0, 1, kLargestSector, number)) {
            options->settings.recordTransferSize = static_cast<uint32_t>(number);
            ok = true;
        } else if (flag == "--upload-block" && ParseNumberArgument(value, 0, 0, kLargestSector, number)) {
            options->settings.uploadBlockSize = static_cast<uint32_t>(number);
            ok = true;
        } else if (flag == "--skip-checksums" && ParseNumberArgument(value, 0, 0, 1, number)) {
            options->settings.skipChecksums = number == 1;
            ok = true;
        }
        if (!ok) {
            return false;
        }
    }
    return argc % 2 == 1 && !options->comDir.empty() && options->port != 0;
}

void Report(const FlashLoaderPhone &phone) {
    for (const auto &transfer : phone.Transfers()) {
        std::printf("download flags %u at 0x%llx: %llu of %u bytes in %zu sectors%s\n", transfer.flags,
                    static_cast<unsigned long long>(transfer.address),
                    static_cast<unsigned long long>(transfer.received), transfer.size,
                    transfer.sectors.size(), transfer.finished ? "" : " (unfinished)");
    }
    for (const auto &record : phone.Records()) {
        std::printf("record group %u at 0x%08x: %u bytes\n", record.group, record.address, record.length);
    }
    for (const auto &erase : phone.Erases()) {
        if (erase.whole) {
            std::printf("erase of the whole flash\n");
        } else {
            std::printf("erase 0x%llx to 0x%llx\n", static_cast<unsigned long long>(erase.first),
                        static_cast<unsigned long long>(erase.last));
        }
    }
    for (const auto &upload : phone.Uploads()) {
        std::printf("read-back 0x%llx, %u bytes%s\n", static_cast<unsigned long long>(upload.address),
                    upload.length, upload.finished ? "" : " (unfinished)");
    }
    std::printf("auto-close %u, RPMB key %u, reset %u\n", phone.AutoCloses(), phone.RpmbKeyRequests(),
                phone.Resets());
}

} // namespace

int main(int argc, char **argv) {
    Options options;
    if (!Parse(argc, argv, &options)) {
        std::fputs(kUsage, stderr);
        return kExitUsage;
    }
    sigset_t stopSignals = BlockStopSignals();

    auto side =
        std::make_shared<FlashLoaderPhone>(static_cast<uint64_t>(options.memorySize), options.settings);
    PtyTransport phone(side);
    if (!OpenAndPublish(phone, "phonesim-flashloader", options.comDir, static_cast<int>(options.port))) {
        return kExitFailed;
    }
    std::printf("flash loader on COM%lld %s, flash of %llu bytes\n", options.port, phone.SlavePath().c_str(),
                static_cast<unsigned long long>(side->MemorySize()));
    std::fflush(stdout);

    // Until a signal, or until the host resets the phone.
    const timespec poll{0, kPollMs * 1000000L};
    while (sigtimedwait(&stopSignals, nullptr, &poll) < 0 && !side->HasLeft()) {
    }
    phone.Unpublish();
    phone.HangUp();
    Report(*side);
    return ReportViolations("phonesim-flashloader", side->Violations());
}
