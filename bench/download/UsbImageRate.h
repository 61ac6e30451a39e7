#pragma once
// TOOL_USBDownloadImageEx of a plain image to the simulated phone of the USB
// code set on a pty published as COM7 of a temporary COM folder: the phone
// asks for 0x84000-byte sectors and checks every sum; it keeps only its
// flash (no raw bytes), and the flash already holds the target range before
// the clock starts, so the figure is the host's.

#include <cstdint>
#include <memory>
#include <string>

#include "phonesim/PtyTransport.h"
#include "phonesim/UsbCodePhone.h"
#include "vrdn/testing/ScopedEnv.h"
#include "vrdn/testing/TempDir.h"

namespace usbbench {

class UsbImageRate {
public:
    static constexpr uint32_t kAddress = 0x100000;

    explicit UsbImageRate(uint64_t imageBytes);

    bool Ready() const { return ready_; }
    // Seconds for one download; negative when it failed.
    double DownloadSeconds();
    // The phone's flash holds the image and the phone found no fault.
    bool FlashMatches() const;

private:
    vrdn::testing::TempDir dir_;
    vrdn::testing::ScopedEnv comDir_;
    std::string image_;
    std::string imagePath_;
    std::shared_ptr<vrdn::phonesim::UsbCodePhone> phone_;
    std::unique_ptr<vrdn::phonesim::PtyTransport> line_;
    bool ready_ = false;
};

} // namespace usbbench
