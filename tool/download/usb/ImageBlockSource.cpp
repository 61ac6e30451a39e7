/*
 * Feeds a plain image to a download block by block, through one shared buffer of kLargestSector
 * bytes. It offers a single start packet and reads each asked block from the file into the shared
 * buffer. It also answers the phone's test request by running loop rounds over a block read from
 * the file.
 */
#include "sorvind/usb/ImageBlockSource.h"

#include <cstdio>
#include <vector>

#include "sorvind/ImageFile.h"
#include "sorvind/UpdaterTrace.h"
#include "sorvind/usb/LoopRounds.h"
#include "sorvind/usb/UsbCodes.h"
#include "sorvind_result.h"

namespace sorvind::usb {

namespace {
// The download's one block buffer, kept for the life of the library.
std::vector<uint8_t> &BlockBuffer() {
    static std::vector<uint8_t> buffer(kLargestSector);
    return buffer;
}
} // namespace

bool ImageBlockSource::NextGroup(bool first, UsbStartPacket *packet) {
    // There is only one start packet, so any later call ends the download.
    if (!first)
        return false;
    UpdaterTrace(4, "Updater: Sending FP_StartReq\n");
    *packet = start_;
    return true;
}

int ImageBlockSource::Prepare(uint32_t size) {
    // The shared buffer holds kLargestSector bytes, so a larger block is refused before any read.
    if (size > kLargestSector) {
        UpdaterTrace(1, "Updater: block of 0x%x bytes asked, the buffer holds 0x%x\n", size, kLargestSector);
        return TOOL_RESULT_INTERNAL_ERROR;
    }
    return TOOL_RESULT_OK;
}

int ImageBlockSource::ReadBlock(uint32_t size) {
    return GetSector(file_, BlockBuffer().data(), size) ? TOOL_RESULT_OK : TOOL_RESULT_INTERNAL_ERROR;
}

int ImageBlockSource::Fill(uint32_t size, const uint8_t **data) {
    *data = BlockBuffer().data();
    return ReadBlock(size);
}

// The test request: the first block of the image goes back and forth.
int ImageBlockSource::OnOther(const UsbReply &reply, const UsbLink &link) {
    // Other codes go back to the download loop as kSkip, which makes the loop ignore them.
    if (reply.code != kTestRequest)
        return kSkip;
    const uint32_t size = reply.Word1();
    const int count = static_cast<int>(reply.Word2());
    std::printf("\nUSB test received with transfer size = 0x%x, and loopcount=%d\n", size, count);
    // A count of zero or less ends the test at once, with no acknowledgement sent.
    if (count <= 0)
        return TOOL_RESULT_OK;
    int result = link.SendAck(FP_ImageOK_ACK);
    if (result == TOOL_RESULT_OK)
        result = Prepare(size);
    if (result == TOOL_RESULT_OK)
        result = ReadBlock(size);
    if (result != TOOL_RESULT_OK)
        return result;
    // Each round sends the block and reads it back into the same buffer.
    return RunLoopRounds(link.Record(), BlockBuffer().data(), size, count, progress_, true);
}

} // namespace sorvind::usb
