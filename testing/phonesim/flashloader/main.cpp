// phonesim-flashloader: a phone running the flash loader on a pty published
// as COMn. It plays until SIGINT or SIGTERM, or until the host resets it, and
// then prints what it received and every protocol violation it found.

#include <cstdio>
#include <memory>
#include <string>

#include "phonesim/FlashLoaderPhone.h"
#include "phonesim/ProgramArguments.h"
#include "phonesim/ProgramSupport.h"
#include "phonesim/PtyTransport.h"

namespace {

using namespace vrdn::phonesim;

// Runs the flash loader phone as a program. It parses the options into a flash size and
// FlashLoaderSettings, then builds the phone and publishes its pty as the requested COM port. It
// waits until a stop signal arrives or the phone has left after a reset, withdraws the port,
// prints a summary and exits with the status ReportViolations gives. The stop signals are blocked
// before the phone and transport exist, and WaitForStop then collects them from that set.
constexpr const char *kUsage =
    "usage: phonesim-flashloader --com-dir DIR --port N [--memory-size BYTES] [--sector-size BYTES]\n"
    "                            [--record-transfer BYTES] [--upload-block BYTES] [--skip-checksums 0|1]\n";

// Prints each download, stored record, erase and read-back in the order it was logged, then the
// counts of auto-close, RPMB key and reset requests.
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
    // Defaults to the memory's minimum size; smaller values from the option are raised to that
    // minimum by the memory, which is 8 GiB.
    long long memorySize = static_cast<long long>(FlashLoaderMemory::kMinimumSize);
    FlashLoaderSettings settings;
    constexpr long long kLargestSector = FlashLoaderSettings::kLargestSector;
    using Kind = ProgramOption::Kind;
    // Builds an option handler that stores the parsed number into the given settings field.
    const auto size = [](uint32_t &into) {
        return [&into](const std::string &, long long number) {
            into = static_cast<uint32_t>(number);
            return true;
        };
    };
    // Each option ends with its smallest and largest accepted value. The upload block may be 0,
    // which the phone takes as no block limit.
    ProgramArguments arguments(
        kUsage, 0,
        {{"--memory-size", Kind::Number,
          [&memorySize](const std::string &, long long number) {
              memorySize = number;
              return true;
          },
          1, 1LL << 40},
         {"--sector-size", Kind::Number, size(settings.sectorSize), 1, kLargestSector},
         {"--record-transfer", Kind::Number, size(settings.recordTransferSize), 1, kLargestSector},
         {"--upload-block", Kind::Number, size(settings.uploadBlockSize), 0, kLargestSector},
         {"--skip-checksums", Kind::Number,
          [&settings](const std::string &, long long number) {
              // Only 1 turns the skipping on; the range allows just 0 and 1.
              settings.skipChecksums = number == 1;
              return true;
          },
          0, 1}});
    if (!arguments.Parse(argc, argv)) {
        return arguments.RefusedStatus();
    }
    const sigset_t stopSignals = BlockStopSignals();

    auto side = std::make_shared<FlashLoaderPhone>(static_cast<uint64_t>(memorySize), settings);
    PtyTransport phone(side);
    if (!OpenAndPublish(phone, "phonesim-flashloader", arguments.ComDir(), arguments.Port())) {
        return kExitFailed;
    }
    // Reports the size the phone actually has, which may be larger than the one asked for.
    TellReady("flash loader on COM%d %s, flash of %llu bytes\n", arguments.Port(), phone.SlavePath().c_str(),
              static_cast<unsigned long long>(side->MemorySize()));
    // Until a signal, or until the host resets the phone.
    WaitForStop(stopSignals, [&side] { return side->HasLeft(); });
    Withdraw(phone);
    Report(*side);
    // The violations found during the run decide the exit status.
    return ReportViolations("phonesim-flashloader", side->Violations());
}
