/*
 * Sends a file to the phone sector by sector. Prepare checks the asked size and sizes the buffer.
 * Fill reads that many bytes of the file into the buffer and hands out its start.
 */
#include "sorvind/usb/SectorFileSource.h"

#include <cstdio>

#include "sorvind/ImageFile.h"
#include "sorvind/UpdaterTrace.h"
#include "sorvind/usb/UsbCodes.h"
#include "sorvind_result.h"

namespace sorvind::usb {

int SectorFileSource::Prepare(uint32_t size) {
    UpdaterTrace(4, "Updater: sector size = 0x%08x\n", size);
    // Sizes from 1 to kLargestSector pass, and zero is refused.
    if (size == 0 || size > kLargestSector) {
        std::printf("\nError, invalid transfer size is recieved from target.");
        return TOOL_RESULT_ERROR;
    }
    return buffer_.Reserve(size);
}

int SectorFileSource::Fill(uint32_t size, const uint8_t **data) {
    if (!GetSector(file_, buffer_.Data(), size)) {
        std::printf("\nERROR, GetSector failed.\n");
        return TOOL_RESULT_INTERNAL_ERROR;
    }
    *data = buffer_.Data();
    return TOOL_RESULT_OK;
}

// These failure hooks only print. The download loop itself returns the error.
void SectorFileSource::OnReadFailed() { std::printf("\nError, read com port failed."); }
void SectorFileSource::OnAckFailed() { std::printf("\nError, failed to receive ACK"); }
void SectorFileSource::OnSendFailed() { std::printf("\nError, _SendSectorEx failed."); }

} // namespace sorvind::usb
