#pragma once
// The image of TOOL_USBDownloadImage: blocks read from the file into the
// library-wide 0x84000-byte buffer (a larger request gives 205), and the
// phone's test request 0x32, which turns the download into a loop-back.

#include <cstdio>

#include "sorvind/usb/UsbBlockSource.h"

namespace sorvind::usb {

class ImageBlockSource : public UsbBlockSource {
public:
    ImageBlockSource(FILE *file, const UsbStartPacket &start, TOOL_ProgressCb progress)
        : file_(file), start_(start), progress_(progress) {}

    bool NextGroup(bool first, UsbStartPacket *packet) override;
    int Prepare(uint32_t size) override;
    int Fill(uint32_t size, const uint8_t **data) override;
    int OnOther(const UsbReply &reply, const UsbLink &link) override;

private:
    int ReadBlock(uint32_t size);

    FILE *file_;
    UsbStartPacket start_;
    TOOL_ProgressCb progress_;
};

} // namespace sorvind::usb
