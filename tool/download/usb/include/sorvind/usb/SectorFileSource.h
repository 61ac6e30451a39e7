#pragma once
// A plain image sent sector by sector from its file, each sector as large as
// the phone asks (1 to 0x84000 bytes).

#include <cstdio>

#include "sorvind/usb/SingleGroupSource.h"
#include "sorvind/usb/TransferBuffer.h"

namespace sorvind::usb {

class SectorFileSource : public SingleGroupSource {
public:
    SectorFileSource(FILE *file, const UsbStartPacket &start) : SingleGroupSource(start), file_(file) {}

    int Prepare(uint32_t size) override;
    int Fill(uint32_t size, const uint8_t **data) override;
    void OnReadFailed() override;
    void OnAckFailed() override;
    void OnSendFailed() override;

private:
    FILE *file_;
    TransferBuffer buffer_;
};

} // namespace sorvind::usb
