#pragma once
// The download exchange of the USB code set: a start packet, then the
// phone's FP_ImageOK for each block (sum of the previous block checked, the
// acknowledgement, the block) until FP_Finished (sum checked, then
// FP_FinishedAck, or FP_MoreRecords and the next group's start).

#include "sorvind/usb/BlockChecksum.h"
#include "sorvind/usb/UsbBlockSource.h"
#include "sorvind/usb/UsbLink.h"

namespace sorvind::usb {

class UsbBlockDownload {
public:
    UsbBlockDownload(const UsbLink &link, UsbBlockSource &source, TOOL_ProgressCb progress)
        : link_(link), source_(source), progress_(progress) {}

    // The result of the final acknowledgement, or the first failure.
    int Run();

private:
    int SendBlock(const UsbReply &reply);
    int Finish(const UsbReply &reply, bool *more);

    const UsbLink &link_;
    UsbBlockSource &source_;
    TOOL_ProgressCb progress_;
    BlockChecksum checksum_;
    UsbStartPacket start_;
};

} // namespace sorvind::usb
