/*
 * Drives an upload from the phone. For each FP_ImageOK, the sink gives room for the block, the
 * host acknowledges, ReceiveDataChunks fills the room, and the sink stores the block. FP_Finished
 * ends the loop after its checksum check. Each block's sum is kept and must match what the phone
 * sends in its next message.
 */
#include "sorvind/usb/UsbBlockUpload.h"

#include <cstdio>

#include "sorvind/BlockTransfer.h"
#include "sorvind/DownloadSettings.h"
#include "sorvind/UpdaterTrace.h"
#include "sorvind/usb/UsbCodes.h"
#include "sorvind_result.h"

namespace sorvind::usb {

int UsbBlockUpload::Run() {
    struct TransferFlag {
        // The destructor clears usbTransfer on every return path.
        ~TransferFlag() { Settings().usbTransfer = 0; }
    } flag;
    // Only a read error, a refusal, a failed block or FP_Finished leaves this loop.
    for (;;) {
        UsbReply reply;
        int result = link_.ReadReply(&reply);
        if (result != TOOL_RESULT_OK) {
            sink_.OnReadFailed();
            return result;
        }
        if (UsbLink::Refused(reply))
            return TOOL_RESULT_INVALID_IMAGE_ADDRESS;
        if (reply.code == FP_Finished) {
            UpdaterTrace(4, "Updater: Received FP_Finished\n");
            // The last block is only vouched for by this word.
            if (!checksum_.Accepts(reply.Word1())) {
                std::printf("\nChecksum Error.");
                return TOOL_RESULT_INTERNAL_ERROR;
            }
            return link_.SendAck(FP_FinishedAck);
        }
        // Every other code but FP_ImageOK is skipped.
        if (reply.code == FP_ImageOK) {
            result = ReceiveBlock(reply);
            if (result != TOOL_RESULT_OK)
                return result;
        }
    }
}

int UsbBlockUpload::ReceiveBlock(const UsbReply &reply) {
    UpdaterTrace(4, "Updater: FP_ImageOK received.\n");
    const uint32_t size = reply.Word1();
    uint8_t *into = nullptr;
    // The size is checked before the checksum, so an oversized block fails first.
    int result = sink_.Prepare(size, &into);
    if (result != TOOL_RESULT_OK)
        return result;
    if (!checksum_.Accepts(reply.Word2())) {
        std::printf("\nChecksum Error.");
        return TOOL_RESULT_INTERNAL_ERROR;
    }
    result = link_.SendAck(FP_ImageOK_ACK);
    if (result != TOOL_RESULT_OK)
        return result;
    Settings().usbTransfer = 1;
    uint8_t sum = 0;
    result = ReceiveDataChunks(link_.Record(), into, size, &sum, progress_);
    if (result != TOOL_RESULT_OK)
        return result;
    checksum_.Keep(sum);
    // The sink stores the block only after the data has arrived and its sum has been kept.
    return sink_.Store(size);
}

} // namespace sorvind::usb
