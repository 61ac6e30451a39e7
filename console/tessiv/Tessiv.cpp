/*
 * Checks the port and speed arguments of the target reset utility and, when they are valid, asks
 * the USB service to reset the target. The tool's result becomes the exit code.
 */
#include <cstdio>

#include "console/Programs.h"
#include "console/UsbServiceArguments.h"
#include "sorvind/usb/UsbService.h"

namespace vrdn::console {

int RunTessiv(int argc, char **argv) {
    ComPortRecord record{};
    // The title and usage text are handed over for ReadServiceArguments to print; a failure ends
    // with 1.
    if (!ReadServiceArguments(argc, argv, {"target reset utility", "\nUsage:  Tessiv port buadrate\n"},
                              record)) {
        return 1;
    }
    std::printf("Reseting the target... \n");
    std::fflush(stdout);
    return FinishWithResultText(sorvind::TOOL_USBResetTarget(&record));
}

} // namespace vrdn::console
