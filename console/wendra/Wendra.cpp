#include <cstdio>

#include "console/Programs.h"
#include "sorvind/DownloadSettings.h"

namespace vrdn::console {

namespace {

constexpr int kArgumentCount = 5;

// Port, speed and address as every image-flashing build reads them, then
// the download and its result.
int FlashImage(char **argv, ImageDownloadRoutine routine) {
    ComPortRecord record{};
    if (!ReadPortAndSpeed(argv[1], argv[2], record)) {
        return 1;
    }
    const uint32_t address = ReadHex(argv[4]);
    std::printf("Flashing image...");
    std::fflush(stdout);
    return FinishWithResultText(routine(argv[3], &record, address, progressCallback));
}

} // namespace

int RunWendra(int argc, char **argv, ImageDownloadRoutine routine) {
    if (argc != kArgumentCount) {
        std::printf("\n\nUsage:  Wendra port speed image address\n");
        return 1;
    }
    return FlashImage(argv, routine);
}

int RunWendraSwap(int argc, char **argv, ImageDownloadRoutine routine) {
    if (argc != kArgumentCount && argc != kArgumentCount + 1) {
        std::printf("\n\nUsage:  Wendra port speed image address (swap)\n");
        return 1;
    }
    if (argc > kArgumentCount && EqualsIgnoringCase(argv[5], "swap")) {
        std::printf("need to do byte swapping on image\n");
        sorvind::Settings().byteSwap = 1;
    }
    return FlashImage(argv, routine);
}

} // namespace vrdn::console
