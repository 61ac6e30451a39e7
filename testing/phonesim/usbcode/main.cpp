// phonesim-usbcode: a phone that speaks the download tool code set over its
// USB virtual COM port, on a pty published as COMn. It plays until SIGINT or
// SIGTERM, or until the host resets it, then prints what it received and
// every protocol violation it found. Its flash information is its geometry
// in the partition tool's layout.

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "phonesim/ProgramArguments.h"
#include "phonesim/ProgramSupport.h"
#include "phonesim/PtyTransport.h"
#include "phonesim/UsbCodeCodes.h"
#include "phonesim/UsbCodePhone.h"

namespace {

using namespace vrdn::phonesim;

constexpr const char *kUsage =
    "usage: phonesim-usbcode --com-dir DIR --port N [--block-count N] [--sector-size BYTES]\n"
    "                        [--record-transfer BYTES] [--upload-block BYTES] [--loop-count N]\n"
    "                        [--scenario NAME]\n";

// Written to stderr when --scenario names no known scenario.
void PrintScenarios() {
    std::fprintf(stderr, "scenarios:\n");
    for (const UsbCodeScenario &scenario : UsbCodeScenarios())
        std::fprintf(stderr, "  %-16s %s\n", scenario.name, scenario.what);
}

// Prints every journal to stdout once the phone has stopped, with unfinished downloads and
// read-backs marked.
void Report(const UsbCodePhone &phone) {
    for (const auto &transfer : phone.Transfers())
        std::printf("download 0x%02x flags 0x%02x (0x%x, 0x%x): %llu bytes in %zu blocks%s\n", transfer.id,
                    transfer.flags, transfer.param1, transfer.param2,
                    static_cast<unsigned long long>(transfer.received), transfer.blocks.size(),
                    transfer.finished ? "" : " (unfinished)");
    for (const auto &record : phone.Records())
        std::printf("record group %u at 0x%08x: %u bytes\n", record.group, record.address, record.length);
    for (const auto &erase : phone.Erases())
        std::printf("erase 0x%08x to 0x%08x%s\n", erase.start, erase.end,
                    erase.whole ? " (whole flash)" : "");
    for (const auto &upload : phone.Uploads())
        std::printf("read-back%s 0x%08x, %u bytes%s\n", upload.spare ? " with spare" : "", upload.address,
                    upload.size, upload.finished ? "" : " (unfinished)");
    for (const auto &loop : phone.Loopbacks())
        std::printf("loop-back of 0x%x bytes: %u of %u rounds\n", loop.size, loop.roundsEchoed, loop.count);
    std::printf("mode bytes %zu, sized loop-back %u (%llu bytes), flash information %u, reset %u\n",
                phone.ModeBytes().size(), phone.SizedLoopbackStarts(),
                static_cast<unsigned long long>(phone.SinkBytes()), phone.FlashInfoRequests(),
                phone.Resets());
}

// The flash information as the partition tool reads it: page size, pages
// per block, block size, block count, spare bytes per page and the block
// shift, each a little-endian word.
std::vector<uint8_t> FlashInformation(const UsbCodeSettings &settings) {
    const vrdn::flashimage::FlashGeometry &geometry = settings.geometry;
    uint32_t shift = 0;
    // The shift is the smallest one whose power reaches the block size, at most 31: 0x20000 gives
    // 17, and 0x30000 rounds up to 18.
    while (shift < 31 && (uint32_t{1} << shift) < geometry.blockSize)
        ++shift;
    std::vector<uint8_t> info;
    // Six words of four little-endian bytes each, 24 bytes in all.
    for (uint32_t word : {geometry.pageSize, geometry.pagesPerBlock, geometry.blockSize, settings.blockCount,
                          geometry.spareBytesPerPage, shift})
        for (int at = 0; at < 32; at += 8)
            info.push_back(static_cast<uint8_t>(word >> at));
    return info;
}

} // namespace

int main(int argc, char **argv) {
    UsbCodeSettings settings;
    UsbCodeFaults faults;
    using Kind = ProgramOption::Kind;
    // Each setter stores the parsed value into its setting, cast to uint32_t, and accepts it.
    const auto number = [](uint32_t &into) {
        return [&into](const std::string &, long long value) {
            into = static_cast<uint32_t>(value);
            return true;
        };
    };
    // Sector, record transfer and read-back block sizes may not exceed the largest block the phone
    // ever asks for.
    constexpr long long kLargest = usbcode::kLargestBlock;
    ProgramArguments arguments(
        kUsage, 0,
        {{"--block-count", Kind::Number, number(settings.blockCount), 1, 1 << 20},
         {"--sector-size", Kind::Number, number(settings.sectorSize), 1, kLargest},
         {"--record-transfer", Kind::Number, number(settings.recordTransferSize), 1, kLargest},
         {"--upload-block", Kind::Number, number(settings.uploadBlockSize), 1, kLargest},
         {"--loop-count", Kind::Number, number(settings.loopCount), 0, 1000},
         {"--scenario", Kind::Text, [&faults](const std::string &name, long long) {
              auto armed = UsbCodeScenarioFaults(name);
              if (!armed) {
                  PrintScenarios();
                  // Returning false refuses the arguments after the list of valid names.
                  return false;
              }
              faults = std::move(*armed);
              return true;
          }}});
    if (!arguments.Parse(argc, argv))
        return arguments.RefusedStatus();
    // The stop signals are blocked before the transport exists; the returned set is what
    // WaitForStop waits on.
    const sigset_t stopSignals = BlockStopSignals();

    // Built after parsing so --block-count shows in it, and before the phone is made from the
    // settings.
    settings.flashInfo = FlashInformation(settings);
    auto side = std::make_shared<UsbCodePhone>(settings);
    // Faults are armed before the port opens, so their reply and block counts start with the first
    // host bytes.
    side->SetFaults(std::move(faults));
    PtyTransport phone(side);
    if (!OpenAndPublish(phone, "phonesim-usbcode", arguments.ComDir(), arguments.Port()))
        return kExitFailed;
    TellReady("USB code set phone on COM%d %s, flash of %llu bytes\n", arguments.Port(),
              phone.SlavePath().c_str(), static_cast<unsigned long long>(side->FlashSize()));
    // Ends on a stop signal or once the phone has left after a reset request.
    WaitForStop(stopSignals, [&side] { return side->HasLeft(); });
    // The port is withdrawn before the report, so the journals no longer change while they are
    // printed.
    Withdraw(phone);
    Report(*side);
    // The exit status comes from the violations found.
    return ReportViolations("phonesim-usbcode", side->Violations());
}
