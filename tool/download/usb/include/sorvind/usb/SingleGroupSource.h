#pragma once
// A download of one group that starts with FP_StartReqEx: a plain image from
// its file or a buffer from memory.

#include "sorvind/usb/UsbBlockSource.h"

namespace sorvind::usb {

class SingleGroupSource : public UsbBlockSource {
public:
    explicit SingleGroupSource(const UsbStartPacket &start) : start_(start) {}

    bool NextGroup(bool first, UsbStartPacket *packet) override;

private:
    UsbStartPacket start_;
};

} // namespace sorvind::usb
