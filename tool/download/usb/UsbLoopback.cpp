// The two loop-back tests of the USB link.

#include <cstdio>
#include <vector>

#include "sorvind/ComPort.h"
#include "sorvind/DownloadSettings.h"
#include "sorvind/ImageFile.h"
#include "sorvind/UpdaterTrace.h"
#include "sorvind/usb/LoopRounds.h"
#include "sorvind/usb/PortOperationEnd.h"
#include "sorvind/usb/UsbCodes.h"
#include "sorvind/usb/UsbLink.h"
#include "sorvind/usb/UsbService.h"
#include "sorvind_result.h"

namespace sorvind {

namespace {
constexpr uint32_t kZeroLengthMultiple = 512;
constexpr uint64_t kLargestLength = 0xFFFFFFFF;

// The test on an open port and file; 0 when the phone asks for no round.
int LoopBack(FILE *file, ComPortRecord *record, uint32_t testValue, TOOL_ProgressCb progress) {
    const usb::UsbLink link(record);
    const uint64_t fileLength = GetStreamLength(file);
    if (fileLength > kLargestLength)
        return TOOL_RESULT_INVALID_VALUE; // the start packet carries 32 bits
    UpdaterTrace(4, "Updater: Sending FP_StartLoopback\n");
    int result = link.SendPacket(usb::FP_StartLoopback, testValue, static_cast<uint32_t>(fileLength));
    usb::UsbReply reply;
    while (result == TOOL_RESULT_OK && reply.code != usb::kTestRequest) {
        std::printf("\nRead COMPORT\n");
        result = link.ReadReply(&reply);
    }
    if (result != TOOL_RESULT_OK)
        return result;
    const uint32_t size = reply.Word1();
    const int count = static_cast<int>(reply.Word2());
    if (count <= 0)
        return TOOL_RESULT_OK;
    UpdaterTrace(4, "Updater: Send FP_ImageOK_ACK\n");
    result = link.SendAck(usb::FP_ImageOK_ACK);
    if (result != TOOL_RESULT_OK)
        return result;
    // More than the file holds is a short read: no buffer of that size is made.
    if (size > fileLength)
        return TOOL_RESULT_INTERNAL_ERROR;
    std::vector<uint8_t> block(size);
    if (!GetSector(file, block.data(), size))
        return TOOL_RESULT_INTERNAL_ERROR;
    Settings().usbTransfer = 1;
    return usb::RunLoopRounds(record, block.data(), size, count, progress, false);
}
} // namespace

int TOOL_USBLoopbackTest(const char *testFile, ComPortRecord *record, uint32_t testValue,
                         TOOL_ProgressCb progress) {
    Settings().cancel = 0;
    UpdaterTrace(4, "Updater: Entering TOOL_USBLoopbackTest\n");
    const int opened = TOOL_OpenComPort(record);
    if (opened != TOOL_RESULT_OK) {
        TOOL_CloseComPort(record); // a refused speed code leaves it open
        return opened;
    }
    FILE *file = std::fopen(testFile, "rb");
    const int result = file ? LoopBack(file, record, testValue, progress) : TOOL_RESULT_FILE_OPEN_ERROR;
    return usb::EndPortOperation(record, file, result, false);
}

int TOO_USBLoopBackTest(ComPortRecord *record, const uint8_t *buffer, uint32_t size) {
    // The start packet goes on the first call in the life of the library
    // only, whether or not it got out.
    static bool started = false;
    std::printf("+TOO_USBLoopBackTest\n");
    int result = TOOL_RESULT_OK;
    if (!started) {
        started = true;
        result = usb::UsbLink(record).SendPacket(usb::kSizedLoopbackStart, 0, 0);
    }
    if (result == TOOL_RESULT_OK) {
        std::printf("Sending %d bytes to target!\n", static_cast<int>(size));
        result = TOOL_WriteComPortWithTimeout(record, buffer, size, ComWriteTimeoutUnits());
    }
    if (result != TOOL_RESULT_OK) {
        std::printf("Error, TOOL_WriteComPortWithTimeout failed when send the start message!\n");
        return result;
    }
    if (size % kZeroLengthMultiple == 0)
        std::printf("Sending zero length\n");
    return result;
}

} // namespace sorvind
