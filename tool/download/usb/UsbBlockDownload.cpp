/*
 * Drives a download to the phone. It sends a start packet for each group the source offers, then
 * answers the phone's replies. Each FP_ImageOK asks for a block, which the source prepares and
 * fills and _SendSectorEx sends. The checksum of each block sent must come back in the phone's
 * next message. On FP_Finished the source may offer another group, and the outer loop then
 * restarts with a new start packet.
 */
#include "sorvind/usb/UsbBlockDownload.h"

#include <cstdio>

#include "sorvind/BlockTransfer.h"
#include "sorvind/DownloadSettings.h"
#include "sorvind/UpdaterTrace.h"
#include "sorvind/usb/UsbCodes.h"
#include "sorvind_result.h"

namespace sorvind::usb {

int UsbBlockDownload::Run() {
    // Blocks move from the first FP_ImageOK on; the flag goes down at the end.
    struct TransferFlag {
        // The destructor clears usbTransfer on every return path, errors included.
        ~TransferFlag() { Settings().usbTransfer = 0; }
    } flag;
    if (!source_.NextGroup(true, &start_))
        return TOOL_RESULT_INTERNAL_ERROR;
    for (bool more = true; more;) {
        int result = link_.SendPacket(start_.cmd, start_.p1, start_.p2, start_.flags);
        if (result != TOOL_RESULT_OK)
            return result;
        // Each group starts its checksum chain afresh.
        checksum_.Forget();
        more = false;
        while (!more) {
            UsbReply reply;
            result = link_.ReadReply(&reply);
            if (result != TOOL_RESULT_OK) {
                source_.OnReadFailed();
                return result;
            }
            // A refused reply ends the download as a bad image address.
            if (UsbLink::Refused(reply))
                return TOOL_RESULT_INVALID_IMAGE_ADDRESS;
            switch (reply.code) {
            case FP_ImageOK:
                result = SendBlock(reply);
                break;
            case FP_Finished:
                result = Finish(reply, &more);
                if (!more)
                    return result;
                break;
            default:
                // The source may handle a code itself. kSkip means it did not, and the reply is
                // ignored.
                result = source_.OnOther(reply, link_);
                if (result == UsbBlockSource::kSkip)
                    result = TOOL_RESULT_OK;
                else
                    return result;
            }
            if (result != TOOL_RESULT_OK)
                return result;
        }
    }
    return TOOL_RESULT_OK;
}

int UsbBlockDownload::SendBlock(const UsbReply &reply) {
    UpdaterTrace(4, "Updater: FP_ImageOK received.\n");
    // Word1 is the block's size, and Word2 is the checksum of the block sent before it.
    const uint32_t size = reply.Word1();
    int result = source_.Prepare(size);
    if (result != TOOL_RESULT_OK)
        return result;
    // The checksum is checked after Prepare, so a size error is reported first.
    if (!checksum_.Accepts(reply.Word2())) {
        std::printf("\nChecksum Error");
        return TOOL_RESULT_INTERNAL_ERROR;
    }
    UpdaterTrace(4, "Updater: Send FP_ImageOK_ACK\n");
    result = link_.SendAck(FP_ImageOK_ACK);
    if (result != TOOL_RESULT_OK) {
        source_.OnAckFailed();
        return result;
    }
    const uint8_t *data = nullptr;
    result = source_.Fill(size, &data);
    if (result != TOOL_RESULT_OK)
        return result;
    Settings().usbTransfer = 1;
    UpdaterTrace(4, "Updater: sending the image data\n");
    uint8_t sum = 0;
    result = _SendSectorEx(link_.Record(), data, size, &sum, progress_);
    if (result != TOOL_RESULT_OK) {
        source_.OnSendFailed();
        return result;
    }
    // The kept sum is compared with the next request's Word2 or with the final FP_Finished's
    // Word1.
    checksum_.Keep(sum);
    return TOOL_RESULT_OK;
}

// *more: the next group starts (after FP_MoreRecords) instead of the end.
int UsbBlockDownload::Finish(const UsbReply &reply, bool *more) {
    UpdaterTrace(4, "Updater: Received FP_Finished\n");
    source_.OnFinished();
    if (!checksum_.Accepts(reply.Word1())) {
        std::printf("\nChecksum Error");
        return TOOL_RESULT_INTERNAL_ERROR;
    }
    // With no further group, the end is acknowledged. *more stays false, so Run returns.
    if (!source_.NextGroup(false, &start_))
        return link_.SendAck(FP_FinishedAck);
    const int result = link_.SendAck(FP_MoreRecords);
    *more = result == TOOL_RESULT_OK;
    if (*more)
        UpdaterTrace(4, "Updater: Sending FP_StartReqEx\n");
    return result;
}

} // namespace sorvind::usb
