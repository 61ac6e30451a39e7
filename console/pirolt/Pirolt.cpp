/*
 * Checks the Pirolt command line step by step and starts a USB flash read into the named file,
 * then prints the progress and turns the tool's result into the exit code. Fewer than five
 * arguments only print the usage. An empty required argument prints its own error text. A zero
 * speed code, or an address or size that does not read as hex, ends with 1. Options from the size
 * argument onwards can ask for spare bytes, logging or a trace level, and they write the shared
 * download settings before the capture starts.
 */
#include <cstdio>

#include "console/Programs.h"
#include "sorvind/DownloadSettings.h"
#include "sorvind/usb/UsbService.h"

namespace vrdn::console {

namespace {

constexpr int kLeastArguments = 5;
constexpr size_t kPortNameLimit = 15;
constexpr int kSizeArgument = 5;
constexpr const char *kUsage[] = {
    "\n\nUsage:  Pirolt port speed file address size [-e|-d|-l|-h]\n",
    "\nfile:    file that store the data read from the flash",
    "\naddress: flash block aligned the address in Hex format. Example: 0x1000000",
    "\nsize:    The number of bytes captured from the flash in multiple of flash block unit in Hex format. "
    "Example: 0x1000000",
    "\n-e read with spare bytes",
    "\n-d n Specifying the debugging level. n is the integer number from 1 to 5",
    "\n-l Specify to enable the logging",
    "\n-h Print this help",
};

// An index past argc also counts as missing. With argc 5 (four arguments) index 5 does not exist,
// so the run stops with the size error instead of reading past argv.
bool Missing(int argc, char **argv, int index) { return index >= argc || argv[index][0] == '\0'; }

} // namespace

int RunPirolt(int argc, char **argv) {
    // Too few arguments are treated like a help request: the usage prints and the exit code is 0,
    // unlike the later argument errors, which end with 1.
    if (argc < kLeastArguments) {
        PrintLines(kUsage);
        return 0;
    }
    const struct {
        int index;
        const char *text;
    } required[] = {{1, "\nError, port is empty."},
                    {2, "\nError, baud rate is empty."},
                    {4, "\nError, address is empty."},
                    {kSizeArgument, "\nError, size is empty."}};
    for (const auto &argument : required) {
        if (Missing(argc, argv, argument.index)) {
            std::printf("%s", argument.text);
            return 1;
        }
    }
    ComPortRecord record = MakePortRecord(argv[1], kPortNameLimit, argv[2]);
    // A zero speed code in the port record is treated as a speed that could not be read.
    if (record.speedCode == 0) {
        std::printf("Invalid baud rate\n");
        return 1;
    }
    const std::optional<uint32_t> address = ReadHex(argv[4]);
    const std::optional<uint32_t> size = ReadHex(argv[kSizeArgument]);
    if (!address || !size) {
        PrintLines(kUsage);
        return 1;
    }
    bool spare = false;
    // The scan starts at the size argument, and prefixes are matched, so "-enable" counts as "-e".
    // An argument that matches no prefix is passed over.
    for (int i = kSizeArgument; i < argc; ++i) {
        if (BeginsWith(argv[i], "-e")) {
            spare = true;
        } else if (BeginsWith(argv[i], "-l")) {
            sorvind::Settings().logging = 1;
        } else if (BeginsWith(argv[i], "-d")) {
            // "-d" needs its level: as the last argument it is an argument error.
            if (i + 1 >= argc) {
                PrintLines(kUsage);
                return 1;
            }
            // The pre-increment consumes the level, so it is not scanned again as an option. The
            // value is stored as read, with no range check here.
            const std::optional<int> level = ReadDecimal(argv[++i]);
            if (!level) {
                PrintLines(kUsage);
                return 1;
            }
            sorvind::Settings().traceLevel = static_cast<uint32_t>(*level);
        } else if (BeginsWith(argv[i], "-h")) {
            // "-h" ends with 0 before any capture, even after earlier options have already written
            // the settings.
            PrintLines(kUsage);
            return 0;
        }
    }
    std::printf(" image_size = 0x%x\n", *size);
    std::printf("Capturing image...");
    std::fflush(stdout);
    // The spare flag reaches the tool as 1 or 0.
    return FinishWithResultText(
        sorvind::TOOL_USBFlashCapture(argv[3], &record, *address, *size, progressCallback, spare ? 1 : 0));
}

} // namespace vrdn::console
