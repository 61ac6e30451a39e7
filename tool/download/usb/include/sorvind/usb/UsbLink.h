#pragma once
// Packets, acknowledgements and replies of the USB code set over an open
// port record: one short call per frame, each giving the timed write's or
// read's result.

#include <cstdint>
#include <vector>

#include "sorvind_port.h"
#include "vrdn/formats/FlashLoaderFrame.h"

namespace sorvind::usb {

using UsbReply = vrdn::formats::FlashLoaderReply;

class UsbLink {
public:
    explicit UsbLink(ComPortRecord *record) : record_(record) {}

    ComPortRecord *Record() const { return record_; }

    // [cmd, 0, tag, flags, 0, 0, 0, p1, p2], a fresh tag from the C library's
    // generator (0 to 32767).
    int SendPacket(uint8_t cmd, uint32_t p1, uint32_t p2, uint8_t flags = 0) const;
    // [cmd, 0, tag, 0, 0, 0, 0].
    int SendAck(uint8_t cmd) const;
    // One 16-byte reply.
    int ReadReply(UsbReply *reply) const;
    // FP_AddrWrong or FP_ImageTooLarge: traced; the exchange ends with 213.
    static bool Refused(const UsbReply &reply);
    // One reply of length bytes (code at 0, data from byte 4), into bytes.
    int ReadReplyBytes(std::vector<uint8_t> &bytes, uint32_t length, uint8_t units = 0) const;

private:
    ComPortRecord *record_;
};

} // namespace sorvind::usb
