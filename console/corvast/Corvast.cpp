/*
 * Corvast flashes an image over USB. It requires port, speed, image and address, and reads flags
 * from the fifth argument on into the shared download settings or local options. It then parses
 * the address as hex, builds the port record and calls either the plain or the file-type download
 * with the spinner as progress. Every refusal prints a message and exits with 1; otherwise the
 * result's text is printed and its code becomes the exit status.
 */
#include <cstdio>

#include "console/Programs.h"
#include "sorvind/DownloadSettings.h"
#include "sorvind/usb/UsbDownload.h"

namespace vrdn::console {

namespace {

// The program name plus port, speed, image and address.
constexpr int kLeastArguments = 5;
// Longer port names are cut to this length rather than refused.
constexpr size_t kPortNameLimit = 15;
// Trace levels above this are lowered to it.
constexpr int kHighestTraceLevel = 5;
constexpr const char *kUsage[] = {
    "\nUsage:  Corvast port buadrate image address [swap|ex] [clean] [on] [n]\n",
    "\n\tport:\t\tVeradyne USB to Serial COM port number",
    "\n\tbuadrate:\tBaudrate (for example 406k)",
    "\n\timage:\t\tImage file",
    "\n\taddress:\tFlash address where the image file is downloaded",
    "\n\t[swap|ex]:\tOptional flag. swap - swap the before downloading. ex - WM support",
    "\n\t[clean]:\tOptional flag. Specified when clean the flash before flashing ",
    "\n\t[on]:\tOptional flag. set to \"on\" to enable the logging ",
    "\n\t[n]:\tOptional flag. Debug level. (from 0 to 5)",
};

// Byte swap, logging and trace level go straight to the shared settings; only the choice of
// download call and its clean flag stay local.
struct Options {
    bool byFileType = false;
    bool clean = false;
};

// The options from the fifth argument on; false after an unknown fifth.
bool ReadOptions(int argc, char **argv, Options &options) {
    if (argc <= kLeastArguments) {
        return true;
    }
    // After swap, the sixth and later arguments are not read.
    if (EqualsIgnoringCase(argv[5], "swap")) {
        // Accepted, though the USB download swaps nothing.
        sorvind::Settings().byteSwap = 1;
        return true;
    }
    if (!EqualsIgnoringCase(argv[5], "ex")) {
        std::printf("\nError, Invalid argument %s.", argv[5]);
        return false;
    }
    options.byFileType = true;
    // After ex, each further argument is clean, a lower-case prefix 'on' (so 'only' counts too),
    // or a decimal trace level; for example, '7' sets level 5.
    for (int i = kLeastArguments + 1; i < argc; ++i) {
        if (EqualsIgnoringCase(argv[i], "clean")) {
            options.clean = true;
        } else if (BeginsWith(argv[i], "on")) {
            sorvind::Settings().logging = 1;
        } else {
            // A level that is not a number is a typo, not level 0.
            const std::optional<int> level = ReadDecimal(argv[i]);
            if (!level) {
                std::printf("\nError, Invalid argument %s.", argv[i]);
                return false;
            }
            sorvind::Settings().traceLevel =
                static_cast<uint32_t>(*level > kHighestTraceLevel ? kHighestTraceLevel : *level);
        }
    }
    return true;
}

} // namespace

int RunCorvast(int argc, char **argv) {
    if (argc < kLeastArguments) {
        PrintBanner("USB image flashing utility");
        PrintLines(kUsage);
        return 1;
    }
    Options options;
    if (!ReadOptions(argc, argv, options)) {
        return 1;
    }
    // The address is read as hex even without 0x, so '10' means 0x10.
    const std::optional<uint32_t> address = ReadHex(argv[4]);
    if (!address) {
        std::printf("\nError, Invalid argument %s.", argv[4]);
        return 1;
    }
    // Checks run in this order (options, address, port, speed), so the first bad argument in that
    // order is the one reported.
    if (argv[1][0] == '\0') {
        std::printf("\nError, port is empty.");
        return 1;
    }
    ComPortRecord record = MakePortRecord(argv[1], kPortNameLimit, argv[2]);
    if (record.speedCode == 0) {
        std::printf("Invalid baud rate\n");
        return 1;
    }
    // Only the ex form passes the clean flag; both forms get the parsed address and the spinner.
    const int result = options.byFileType
                           ? sorvind::TOOL_USBDownloadImageEx(argv[3], &record, *address, progressCallback,
                                                              options.clean ? 1 : 0)
                           : sorvind::TOOL_USBDownloadImage(argv[3], &record, *address, progressCallback);
    return FinishWithResultText(result);
}

} // namespace vrdn::console
