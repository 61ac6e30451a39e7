/*
 * Checks the Morrick command line (port, speed, output file, hex address, block-counted size and
 * an optional spare flag) and passes it to the serial image capture. A wrong argument count or an
 * unreadable address or size prints the usage and ends with 1. The port record is filled from port
 * and speed before anything is printed, and FinishWithResultText turns the capture's result into
 * the exit code.
 */
#include <cstdio>
#include <cstring>

#include "console/Programs.h"
#include "sorvind/SerialDownload.h"

namespace vrdn::console {

namespace {
constexpr int kLeastArguments = 6;
constexpr const char *kUsage[] = {
    "\n\nUsage:  Morrick port speed file address size [true|false]\n",
    "\nfile: output file that received the data read from target\n",
    "\naddress: address entered is always treated as hex\n",
    "\nsize: size (in multiple of block) entered is treated as hex if 0x precedes the number, or decimal "
    "otherwise\n",
    "\n[true|false]: optional, true if capture with spare or false otherwise\n",
};
} // namespace

int RunMorrick(int argc, char **argv) {
    // argc 6 or 7 means five arguments after the name, or six with the spare flag. With any other
    // count, address and size stay empty and the usage prints.
    const bool counted = argc == kLeastArguments || argc == kLeastArguments + 1;
    const std::optional<uint32_t> address = counted ? ReadHex(argv[4]) : std::nullopt;
    const std::optional<uint32_t> size = counted ? ReadInteger(argv[5]) : std::nullopt;
    if (!address || !size) {
        PrintLines(kUsage);
        return 1;
    }
    ComPortRecord record{};
    if (!ReadPortAndSpeed(argv[1], argv[2], record,
                          {"Error, Invalid comPortName\n", "Invalid baud rate\n"})) {
        return 1;
    }
    // Only the exact text "true" turns spare on, so "True" or "1" captures without spare.
    const bool spare = argc > kLeastArguments && std::strcmp(argv[6], "true") == 0;
    std::printf(spare ? "Uploading 0x%x bytes from address 0x%x with spare\n"
                      : "Uploading 0x%x bytes from address 0x%x without spare\n",
                *size, *address);
    std::printf("Capturing image...");
    std::fflush(stdout);
    return FinishWithResultText(
        sorvind::CaptureImageSerial(argv[3], &record, *address, *size, progressCallback, spare));
}

} // namespace vrdn::console
