/*
 * Times one TOOL_USBDownloadImageEx call against a simulated phone reached through a pty. The
 * constructor builds the image file, fills the phone's flash at kAddress, wraps the phone so its
 * reader is pinned, and opens and publishes the line. DownloadSeconds times one download on the
 * writing CPU, and FlashMatches then compares the flash with the image.
 */
#include "UsbImageRate.h"

#include <chrono>
#include <cstring>
#include <vector>

#include "CpuPair.h"
#include "sorvind/usb/UsbDownload.h"

namespace usbbench {

namespace {
constexpr int kPort = 7;

// The phone's side, on the CPU of the reading role from its reader's start.
class PinnedPhone : public vrdn::phonesim::PhoneSide {
public:
    explicit PinnedPhone(std::shared_ptr<vrdn::phonesim::PhoneSide> phone) : phone_(std::move(phone)) {}
    // Binds the thread that delivers OnConnect to the reading CPU before the wrapped phone sees
    // the connection; the binding stays on that thread.
    void OnConnect(vrdn::phonesim::Link &link) override {
        CpuPair::Chosen().Bind(CpuPair::Role::Reader);
        phone_->OnConnect(link);
    }
    void OnBytes(const uint8_t *data, size_t size, vrdn::phonesim::Link &link) override {
        phone_->OnBytes(data, size, link);
    }
    void OnDisconnect() override { phone_->OnDisconnect(); }

private:
    std::shared_ptr<vrdn::phonesim::PhoneSide> phone_;
};
} // namespace

// comDir_ is built from dir_, which is declared before it and therefore already constructed.
UsbImageRate::UsbImageRate(uint64_t imageBytes) : comDir_("VRDN_COM_DIR", dir_.Path().string()) {
    image_.resize(imageBytes);
    for (uint64_t at = 0; at < imageBytes; ++at)
        image_[at] = static_cast<char>(at * 13 + (at >> 12));
    imagePath_ = dir_.WriteFile("plain.img", image_).string();
    phone_ = std::make_shared<vrdn::phonesim::UsbCodePhone>();
    // Pre-filling the target range with 0xFF keeps the simulator's first touch of that memory
    // outside the timed download.
    phone_->WriteMemory(kAddress, std::vector<uint8_t>(imageBytes, 0xFF));
    line_ = std::make_unique<vrdn::phonesim::PtyTransport>(std::make_shared<PinnedPhone>(phone_),
                                                           vrdn::phonesim::PtyTransportOptions{0, false});
    // Ready needs both the pty open and its publication in the temp folder as port kPort.
    ready_ = line_->Open() && line_->Publish(dir_.Path(), kPort);
}

double UsbImageRate::DownloadSeconds() {
    ComPortRecord record;
    std::memset(&record, 0, sizeof record);
    std::strcpy(record.portName, "COM7");
    record.speedCode = 0x8B;
    // The calling thread stays bound to the writing CPU afterwards.
    CpuPair::Chosen().Bind(CpuPair::Role::Writer);
    const auto begin = std::chrono::steady_clock::now();
    const int result = sorvind::TOOL_USBDownloadImageEx(imagePath_.c_str(), &record, kAddress, nullptr, 0);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
    // Waits up to five seconds for the phone after the clock has stopped, so FlashMatches sees its
    // final state without that wait being timed.
    phone_->WaitForRequest(std::chrono::seconds(5));
    // Any nonzero result from the tool gives -1 and discards the measured time.
    return result == 0 ? seconds : -1;
}

bool UsbImageRate::FlashMatches() const {
    // Reads back exactly the image's length from kAddress and also requires that the phone
    // recorded no violations.
    const std::vector<uint8_t> flash = phone_->ReadMemory(kAddress, image_.size());
    return phone_->Violations().empty() && std::memcmp(flash.data(), image_.data(), image_.size()) == 0;
}

} // namespace usbbench
