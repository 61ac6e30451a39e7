/*
 * Ends a port operation. It clears the transfer flag, closes the port unless it is kept open,
 * closes any file, and turns the result into a cancel when the cancel setting is up.
 */
#include "sorvind/usb/PortOperationEnd.h"

#include "sorvind/ComPort.h"
#include "sorvind/DownloadSettings.h"
#include "sorvind_result.h"

namespace sorvind::usb {

int EndPortOperation(ComPortRecord *record, FILE *file, int result, bool keepPortOpen) {
    Settings().usbTransfer = 0;
    if (!keepPortOpen) {
        if (result != TOOL_RESULT_OK)
            std::printf("Image download error: Closing ComPort\n");
        TOOL_CloseComPort(record);
    }
    if (file)
        std::fclose(file);
    // A cancel overrides any result, success included.
    return Settings().cancel ? TOOL_RESULT_OPERATION_CANCELED : result;
}

} // namespace sorvind::usb
