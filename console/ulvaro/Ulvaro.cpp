/*
 * Ulvaro's entry logic, with the boot-loader variant selected before anything else. It reads port
 * and speed, then takes -b to download a boot image or -f to flash an image at a hex address, and
 * maps the download's result to exit status 0 or 1.
 */
#include "Ulvaro.h"

#include <cstdio>
#include <cstring>

#include "console/ConsoleArguments.h"
#include "console/DownloadArguments.h"
#include "console/ProgressCallback.h"
#include "legacy/BootLoaderDownload.h"
#include "legacy/LegacySettings.h"

namespace vrdn::console {

namespace {
constexpr int kLeastArguments = 5;
constexpr int kFlashArguments = 6;

int PrintUsage() {
    std::printf("\n\nUsage:  Ulvaro -[b, f] [image] [address]\n");
    return 1;
}
} // namespace

int RunUlvaro(int argc, char **argv) {
    // Selected even when the arguments are refused, so every path below runs under this variant.
    legacy::UseVariant(legacy::kBootLoaderVariant);
    if (argc < kLeastArguments) {
        return PrintUsage();
    }
    // Names that do not fit the record are refused, as the other programs do.
    ComPortRecord record{};
    if (!ReadPortAndSpeed(argv[1], argv[2], record)) {
        return 1;
    }
    const bool boot = std::strcmp(argv[3], "-b") == 0;
    // A mode other than -b or -f exits with 1 without printing the usage text.
    if (!boot && std::strcmp(argv[3], "-f") != 0) {
        return 1;
    }
    uint32_t address = 0;
    if (!boot) {
        // Without the fifth argument there is no address to read.
        if (argc < kFlashArguments) {
            return PrintUsage();
        }
        const std::optional<uint32_t> read = ReadHex(argv[5]);
        if (!read) {
            return PrintUsage();
        }
        address = *read;
    }
    std::printf("USB Flashing ...");
    std::printf("%s", argv[4]);
    std::fflush(stdout);
    // In boot mode the address passed is the 0 set above.
    const int result = legacy::DownloadImageNoOpen(argv[4], &record, address, progressCallback, boot);
    std::printf(" ...Done\n");
    // Any nonzero download result becomes exit status 1.
    return result == 0 ? 0 : 1;
}

} // namespace vrdn::console
