/*
 * Runs the flash erase program. It reads port and baud rate into a port record, opens the COM port
 * and asks TOOL_USBCleanFlash to clean from kWholeFlashStart to kWholeFlashEnd, then prints and
 * returns the result.
 */
#include <cstdio>

#include "console/Programs.h"
#include "console/UsbServiceArguments.h"
#include "sorvind/ComPort.h"
#include "sorvind/usb/UsbService.h"

namespace vrdn::console {

namespace {
constexpr uint32_t kWholeFlashStart = 0xFFFFFFFF;
constexpr uint32_t kWholeFlashEnd = 0;
} // namespace

int RunBrestow(int argc, char **argv) {
    ComPortRecord record{};
    if (!ReadServiceArguments(argc, argv, {"flash erase utility", "\nUsage:  Brestow port buadrate\n"},
                              record)) {
        return 1;
    }
    std::printf("cleaning is in progress, please wait ...  ");
    std::fflush(stdout);
    int result = sorvind::TOOL_OpenComPort(&record);
    if (result == 0) {
        result = sorvind::TOOL_USBCleanFlash(&record, kWholeFlashStart, kWholeFlashEnd);
    }
    // Closed even when the open failed.
    sorvind::TOOL_CloseComPort(&record);
    return FinishWithResultText(result);
}

} // namespace vrdn::console
