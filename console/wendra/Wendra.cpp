/*
 * Entry logic for the Wendra builds, which differ only in the download routine their main passes
 * in. RunWendra takes exactly four arguments, while RunWendraSwap also accepts a fifth that sets
 * the shared byteSwap setting when it reads "swap" in any case. Both read the hex address first;
 * FlashImage then reads port and speed, runs the routine and turns its result into text and an
 * exit status.
 */
#include <cstdio>

#include "console/Programs.h"
#include "sorvind/DownloadSettings.h"

namespace vrdn::console {

namespace {

constexpr int kArgumentCount = 5;

// Port, speed and address as every image-flashing build reads them, then
// the download and its result.
int FlashImage(char **argv, uint32_t address, ImageDownloadRoutine routine) {
    ComPortRecord record{};
    if (!ReadPortAndSpeed(argv[1], argv[2], record)) {
        return 1;
    }
    std::printf("Flashing image...");
    std::fflush(stdout);
    return FinishWithResultText(routine(argv[3], &record, address, progressCallback));
}

} // namespace

int RunWendra(int argc, char **argv, ImageDownloadRoutine routine) {
    // argv[4] is read only when argc is exactly 5, so any other count reaches the usage text
    // without indexing past argv.
    const std::optional<uint32_t> address = argc == kArgumentCount ? ReadHex(argv[4]) : std::nullopt;
    if (!address) {
        std::printf("\n\nUsage:  Wendra port speed image address\n");
        return 1;
    }
    return FlashImage(argv, *address, routine);
}

int RunWendraSwap(int argc, char **argv, ImageDownloadRoutine routine) {
    const bool counted = argc == kArgumentCount || argc == kArgumentCount + 1;
    const std::optional<uint32_t> address = counted ? ReadHex(argv[4]) : std::nullopt;
    if (!address) {
        std::printf("\n\nUsage:  Wendra port speed image address (swap)\n");
        return 1;
    }
    // A fifth argument other than "swap" is accepted and ignored.
    if (argc > kArgumentCount && EqualsIgnoringCase(argv[5], "swap")) {
        std::printf("need to do byte swapping on image\n");
        sorvind::Settings().byteSwap = 1;
    }
    return FlashImage(argv, *address, routine);
}

} // namespace vrdn::console
