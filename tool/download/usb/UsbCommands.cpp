// Erase, reset and the one-byte mode command.

#include <algorithm>
#include <cstdio>

#include "sorvind/ComPort.h"
#include "sorvind/UpdaterTrace.h"
#include "sorvind/usb/UsbCodes.h"
#include "sorvind/usb/UsbLink.h"
#include "sorvind/usb/UsbService.h"
#include "sorvind_result.h"
#include "vrdn/platform/clock.h"

namespace sorvind {

namespace {
// Milliseconds waited after the reset packet and before the port closes.
constexpr uint32_t kResetPauseMs = 10;
// Read time-out for the mode echo, given in read units in place of ComReadTimeoutUnits().
constexpr uint8_t kEchoReadUnits = 60;

// Prints a message and passes the result through, so callers can return it in one line.
int WriteFailed(int result) {
    std::printf("\nError: TOOL_WriteComPortWithTimeout failed.");
    return result;
}

int ReadFailed(int result) {
    std::printf("\nError: TOOL_ReadComPortWithTimeout failed.");
    return result;
}

int InvalidRecord() {
    std::printf("\nError, invalid input parameter.");
    return TOOL_RESULT_ERROR;
}
} // namespace

// Erases flash from start to end. Each reply is read as kStatusReplyLength bytes. The loop ends
// only on the status reply or on a read error.
int TOOL_USBCleanFlash(ComPortRecord *record, uint32_t start, uint32_t end) {
    UpdaterTrace(4, "Updater: Entering TOOL_USBCleanFlash\n");
    if (record == nullptr)
        return InvalidRecord();
    const usb::UsbLink link(record);
    int result = link.SendPacket(usb::FP_CleanReq, start, end);
    if (result != TOOL_RESULT_OK)
        return WriteFailed(result);
    // Progress replies come until the status that ends the erase.
    std::vector<uint8_t> reply;
    do {
        result = link.ReadReplyBytes(reply, usb::kStatusReplyLength);
        if (result != TOOL_RESULT_OK)
            return ReadFailed(result);
    } while (reply[0] != usb::kStatusReply);
    return TOOL_RESULT_OK;
}

// Sends the reset packet over a freshly opened port. The port is closed even when opening failed,
// and the pause runs only after a send attempt.
int TOOL_USBResetTarget(ComPortRecord *record) {
    int result = TOOL_OpenComPort(record);
    if (result == TOOL_RESULT_OK) {
        UpdaterTrace(4, "Updater: FP_StartReqReset sent\n");
        result = usb::UsbLink(record).SendPacket(usb::FP_StartReqReset, 0, 0);
        vrdn::platform::SleepMs(kResetPauseMs);
    }
    TOOL_CloseComPort(record);
    return result;
}

int SendModeCommand(ComPortRecord *record, uint8_t calibration) {
    if (record == nullptr)
        return InvalidRecord();
    // Any nonzero calibration sends 'c' and zero sends 'u'. The phone must echo the same byte
    // back.
    const uint8_t mode = calibration ? 'c' : 'u';
    int result = TOOL_WriteComPortWithTimeout(record, &mode, 1, ComWriteTimeoutUnits());
    if (result != TOOL_RESULT_OK)
        return WriteFailed(result);
    UpdaterTrace(4, "Updater: read the echo back\n");
    uint8_t echo = 0;
    result = TOOL_ReadComPortWithTimeout(record, &echo, 1, kEchoReadUnits);
    if (result != TOOL_RESULT_OK)
        return ReadFailed(result);
    // A wrong echo is reported as its own error, apart from a failed read.
    if (echo != mode) {
        std::printf("\nError: received invalid the echo character %x.", echo);
        return TOOL_RESULT_SYNCHRONIZATION_ERROR;
    }
    return TOOL_RESULT_OK;
}

// Reads size bytes of flash device information into out. Replies that do not start with
// kStatusReply are skipped, and the loop ends only on the status reply or a read error.
int TOOL_USBGetFlashDeviceInfo(ComPortRecord *record, uint8_t *out, uint32_t size) {
    UpdaterTrace(4, "Updater: Entering TOOL_USBGetFlashDeviceInfo\n");
    if (record == nullptr)
        return InvalidRecord();
    const usb::UsbLink link(record);
    int result = link.SendPacket(usb::kFlashInfoRequest, 0, 0);
    if (result != TOOL_RESULT_OK)
        return WriteFailed(result);
    // The reply is read whole, however large the information is.
    const uint32_t length = size + usb::kDataReplyExtra;
    std::vector<uint8_t> reply;
    for (;;) {
        UpdaterTrace(4, "Updater: Read %d bytes from comport\n", static_cast<int>(length));
        result = link.ReadReplyBytes(reply, length);
        UpdaterTrace(4, "Updater: Get message back\n");
        if (result != TOOL_RESULT_OK)
            return ReadFailed(result);
        if (reply[0] == usb::kStatusReply)
            break;
        UpdaterTrace(4, "Updater: Receive invalid message. continue\n");
    }
    UpdaterTrace(4, "Updater: Get Status OK\n");
    // out must hold size bytes, which are copied from kDataReplyOffset in the status reply.
    std::copy_n(reply.begin() + usb::kDataReplyOffset, size, out);
    return TOOL_RESULT_OK;
}

} // namespace sorvind
