/*
 * Writes each uploaded block to an open output file through one reusable buffer. Prepare checks
 * the announced size by kind, sizes the buffer and hands out its start. Store then writes that
 * many bytes to the file and adds them to the running total.
 */
#include "sorvind/usb/FileBlockSink.h"

#include <cstdio>

#include "sorvind/UpdaterTrace.h"
#include "sorvind/usb/UsbCodes.h"
#include "sorvind_result.h"

namespace sorvind::usb {

int FileBlockSink::Prepare(uint32_t size, uint8_t **into) {
    UpdaterTrace(4, "\nsector size = 0x%08x\n", size);
    // A flash capture takes any size from 1 to kLargestSector and reserves exactly the block. An
    // image capture only caps the size and always reserves kCaptureBuffer.
    if (kind_ == Kind::FlashCapture) {
        if (size == 0 || size > kLargestSector) {
            std::printf("\nError, invalid transfer size is recieved from target.");
            return TOOL_RESULT_ERROR;
        }
    } else if (size > kCaptureBuffer) {
        UpdaterTrace(1, "Updater: block of 0x%x bytes announced, the buffer holds 0x%x\n", size,
                     kCaptureBuffer);
        return TOOL_RESULT_INTERNAL_ERROR;
    }
    const int result = buffer_.Reserve(kind_ == Kind::FlashCapture ? size : kCaptureBuffer);
    *into = buffer_.Data();
    return result;
}

int FileBlockSink::Store(uint32_t size) {
    // A short write fails the block before the total changes.
    if (std::fwrite(buffer_.Data(), 1, size, output_) != size)
        return TOOL_RESULT_FILE_WRITE_ERROR;
    total_ += size;
    if (kind_ == Kind::FlashCapture)
        UpdaterTrace(4, "\nrecevied sector size = %d, total = %d", static_cast<int>(size),
                     static_cast<int>(total_));
    return TOOL_RESULT_OK;
}

void FileBlockSink::OnReadFailed() { std::printf("\nError, read com port failed."); }

} // namespace sorvind::usb
