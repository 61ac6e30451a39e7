#pragma once
// A plain image sent sector by sector from its file, each sector as large as
// the phone asks (1 to 0x84000 bytes).

#include <cstdio>

#include "sorvind/usb/TransferBuffer.h"
#include "sorvind/usb/UsbBlockSource.h"

namespace sorvind::usb {

class SectorFileSource : public UsbBlockSource {
public:
    SectorFileSource(FILE *file, const UsbStartPacket &start) : file_(file), start_(start) {}

    bool NextGroup(bool first, UsbStartPacket *packet) override;
    int Prepare(uint32_t size) override;
    int Fill(uint32_t size, const uint8_t **data) override;
    void OnReadFailed() override;
    void OnAckFailed() override;
    void OnSendFailed() override;

private:
    FILE *file_;
    UsbStartPacket start_;
    TransferBuffer buffer_;
};

} // namespace sorvind::usb
