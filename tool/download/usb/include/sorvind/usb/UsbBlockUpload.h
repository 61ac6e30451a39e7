#pragma once
// The read-back exchange of the USB code set, after the start packet: the
// phone's FP_ImageOK for each block (sum of the previous block checked, the
// acknowledgement, the block received) until FP_Finished, which is
// acknowledged once the sum of the last block it carries matches.

#include "sorvind/usb/BlockChecksum.h"
#include "sorvind/usb/UsbBlockSink.h"
#include "sorvind/usb/UsbLink.h"

namespace sorvind::usb {

class UsbBlockUpload {
public:
    UsbBlockUpload(const UsbLink &link, UsbBlockSink &sink, TOOL_ProgressCb progress)
        : link_(link), sink_(sink), progress_(progress) {}

    int Run();

private:
    int ReceiveBlock(const UsbReply &reply);

    const UsbLink &link_;
    UsbBlockSink &sink_;
    TOOL_ProgressCb progress_;
    BlockChecksum checksum_;
};

} // namespace sorvind::usb
