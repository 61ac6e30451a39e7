#pragma once
// Record groups sent in transfers of whole records: the WinMobile records of
// a WinMobile bin file (addresses rebased to the flash), or the Nucleus group
// and the WinMobile group of a Nucleus file (records unchanged). A transfer
// may hold no more records than the group has left; its buffer grows to each
// transfer the phone asks for.

#include <cstdint>
#include <cstdio>
#include <optional>
#include <vector>

#include "sorvind/usb/TransferBuffer.h"
#include "sorvind/usb/UsbBlockSource.h"

namespace sorvind::usb {

struct RecordGroup {
    uint8_t flags = 0;
    uint32_t count = 0;
    uint32_t total = 0;
    uint32_t slot = 0; // bytes of one record in the file, header included
};

// How WinMobile records of a WinMobile bin file move to their flash address.
struct WinMobileRebase {
    uint32_t flashAddress = 0;
    uint32_t imageStart = 0;
    uint32_t spareBytes = 0;
    uint32_t recordLength = 0;
};

class RecordGroupSource : public UsbBlockSource {
public:
    RecordGroupSource(FILE *file, std::vector<RecordGroup> groups, std::optional<WinMobileRebase> rebase)
        : file_(file), groups_(std::move(groups)), rebase_(rebase) {}

    bool NextGroup(bool first, UsbStartPacket *packet) override;
    int Prepare(uint32_t size) override;
    int Fill(uint32_t size, const uint8_t **data) override;
    void OnFinished() override;

private:
    FILE *file_;
    std::vector<RecordGroup> groups_;
    std::optional<WinMobileRebase> rebase_;
    size_t group_ = 0;
    uint32_t left_ = 0;
    uint32_t inTransfer_ = 0;
    uint32_t sent_ = 0;
    TransferBuffer buffer_;
};

} // namespace sorvind::usb
