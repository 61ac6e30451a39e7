/*
 * Runs one flash-driver download over a serial port using a routine and post-download pause
 * supplied by the caller. It first checks for exactly three arguments and a usable port and speed.
 */
#include <cstdio>

#include "console/Programs.h"
#include "vrdn/platform/clock.h"

namespace vrdn::console {

namespace {
constexpr int kArgumentCount = 4;
} // namespace

int RunDelvor(int argc, char **argv, DriverDownloadRoutine routine, uint32_t pauseMs) {
    if (argc != kArgumentCount) {
        std::printf("\nUsage:  Delvor port speed image");
        return 1;
    }
    ComPortRecord record{};
    if (!ReadPortAndSpeed(argv[1], argv[2], record, {"Invalid comPortName\n", "\nInvalid baud rate\n"})) {
        return 1;
    }
    std::printf("Downloading flash driver...");
    std::fflush(stdout);
    const int result = routine(argv[3], &record);
    // A pause of 0 skips the sleep; otherwise the result is printed only after the pause.
    if (pauseMs > 0) {
        platform::SleepMs(pauseMs);
    }
    return FinishWithResultText(result);
}

} // namespace vrdn::console
