/*
 * Trenlow's entry logic: it accepts four or five arguments with a hex test value as the fourth,
 * may set the shared byteSwap setting, and reads port and speed. It then runs the USB loop-back
 * test and turns that result into text and an exit status.
 */
#include <cstdio>

#include "console/Programs.h"
#include "sorvind/DownloadSettings.h"
#include "sorvind/usb/UsbService.h"

namespace vrdn::console {

namespace {
constexpr int kArgumentCount = 5;
} // namespace

int RunTrenlow(int argc, char **argv) {
    // argv[4] is read only when argc is at least 5, so a short argument list never indexes past
    // argv.
    const std::optional<uint32_t> testValue = argc >= kArgumentCount ? ReadHex(argv[4]) : std::nullopt;
    if ((argc != kArgumentCount && argc != kArgumentCount + 1) || !testValue) {
        std::printf("\n\nUsage:  Trenlow port speed image address (swap)\n");
        return 1;
    }
    // Any fifth argument other than "swap", in any case, is accepted and ignored.
    if (argc > kArgumentCount && EqualsIgnoringCase(argv[5], "swap")) {
        // Accepted, though the loop-back test swaps nothing.
        std::printf("need to do byte swapping on image\n");
        sorvind::Settings().byteSwap = 1;
    }
    ComPortRecord record{};
    if (!ReadPortAndSpeed(argv[1], argv[2], record,
                          {"\nError, comPortName Buffer overflow.", "Invalid baud rate\n"})) {
        return 1;
    }
    std::printf("Loopback Test...");
    std::fflush(stdout);
    return FinishWithResultText(
        sorvind::TOOL_USBLoopbackTest(argv[3], &record, *testValue, progressCallback));
}

} // namespace vrdn::console
