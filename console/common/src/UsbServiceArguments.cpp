/*
 * Reads the port and speed arguments shared by the USB service programs, and prints the program's
 * banner and usage when either is absent.
 */
#include "console/UsbServiceArguments.h"

#include <cstdio>

#include "console/ConsoleArguments.h"
#include "console/ConsoleOutput.h"
#include "console/DownloadArguments.h"

namespace vrdn::console {

namespace {
constexpr int kLeastArguments = 3;
} // namespace

bool ReadServiceArguments(int argc, char **argv, const ServiceProgram &program, ComPortRecord &record) {
    // argv[0] is the program, so 3 means port and speed are both present; any further arguments
    // are left to the caller.
    if (argc < kLeastArguments) {
        PrintBanner(program.title);
        const char *const lines[] = {program.usage, "\n\tport:\t\tVeradyne USB to Serial COM port number",
                                     "\n\tbuadrate:\tBaudrate (for example 406k)"};
        PrintLines(lines);
        return false;
    }
    if (!ReadPortAndSpeed(argv[1], argv[2], record)) {
        return false;
    }
    return true;
}

} // namespace vrdn::console
