#pragma once
// What one kind of download sends: its start packets, and the block for
// each FP_ImageOK. UsbBlockDownload runs the exchange around it.

#include <cstdint>

#include "sorvind/usb/UsbLink.h"

namespace sorvind::usb {

struct UsbStartPacket {
    uint8_t cmd = 0;
    uint8_t flags = 0;
    uint32_t p1 = 0;
    uint32_t p2 = 0;
};

class UsbBlockSource {
public:
    // OnOther's answer for a reply the download skips.
    static constexpr int kSkip = -1;

    virtual ~UsbBlockSource() = default;
    // The first group's start packet (first == true), or the next group's
    // after FP_Finished; false when no group follows.
    virtual bool NextGroup(bool first, UsbStartPacket *packet) = 0;
    // The phone asks for size bytes: traces, size checks, buffers. 0 goes on.
    virtual int Prepare(uint32_t size) = 0;
    // The block's bytes after the acknowledgement: 0 and *data, or a result.
    virtual int Fill(uint32_t size, const uint8_t **data) = 0;
    virtual void OnFinished() {}
    // A reply outside the download's codes: kSkip, or the download's end.
    virtual int OnOther(const UsbReply &, const UsbLink &) { return kSkip; }
    // Messages of a failed reply read, acknowledgement or block send.
    virtual void OnReadFailed() {}
    virtual void OnAckFailed() {}
    virtual void OnSendFailed() {}
};

} // namespace sorvind::usb
