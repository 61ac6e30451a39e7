#pragma once
// A phone on the fake USB bus: its descriptors (VID/PID/bcdDevice, serial or
// location), bulk endpoints 0x81/0x01 carrying the phone side's bytes, and
// the 60-byte OTP answer of the vendor control request.

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "phonesim/Journal.h"
#include "phonesim/Link.h"
#include "phonesim/PhoneSide.h"
#include "vrdn/platform/fake_usb_backend.h"

namespace vrdn::phonesim {

class FakeUsbPhone : public Link {
public:
    static constexpr size_t kOtpAnswerSize = 60;
    static constexpr size_t kOtpOffset1 = 8;
    static constexpr size_t kOtpOffset2 = 30;
    static constexpr size_t kOtpValueSize = 20;
    static constexpr uint8_t kOtpRequestType = 0xC0;
    static constexpr uint8_t kOtpRequest = 1;
    // Revisions that stand for the boot device: boot ROM and program.
    static constexpr uint16_t kBootRomRevision = 0x0202;
    static constexpr uint16_t kProgramRevision = 0x0205;

    struct Identity {
        uint16_t vendorId = 0;
        uint16_t productId = 0;
        uint16_t bcdDevice = kBootRomRevision;
        std::string serial; // empty: the path names the location
        uint8_t bus = 1;
        std::vector<uint8_t> ports{1};
    };

    // An OTP answer holding value1 at offset 8 and value2 at offset 30
    // (20 bytes each); the rest is filler.
    static std::vector<uint8_t> OtpAnswer(const std::vector<uint8_t> &value1,
                                          const std::vector<uint8_t> &value2);

    FakeUsbPhone(std::shared_ptr<platform::FakeUsbBackend> bus, Identity identity,
                 std::shared_ptr<PhoneSide> side = nullptr);
    ~FakeUsbPhone() override;
    FakeUsbPhone(const FakeUsbPhone &) = delete;
    FakeUsbPhone &operator=(const FakeUsbPhone &) = delete;

    // The device appears on (or leaves) the bus; Plug after Unplug is a new
    // enumeration with the current identity and side.
    void Plug();
    void Unplug();
    bool IsPlugged() const;
    // Changes what the next Plug shows (another product or revision after a
    // re-enumeration) and which side answers.
    void SetIdentity(const Identity &identity);
    void SetSide(std::shared_ptr<PhoneSide> side);
    Identity GetIdentity() const;
    // The WinUSB path of the device under guid.
    std::string InterfacePath(const std::string &guid) const;
    // Backend id while plugged, else -1.
    int DeviceId() const;

    // The answer to the OTP request (may be shorter than 60 bytes), or a
    // failure code for it.
    void SetOtpAnswer(const std::vector<uint8_t> &answer);
    void FailControl(int errorCode);
    int ControlRequests() const { return controlRequests_; }

    // Faults: silence (bytes recorded, side not called), transfers failing.
    void SetSilent(bool silent) { silent_ = silent; }
    void InjectFault(uint8_t endpoint, platform::FakeUsbBackend::Fault fault, int count = 1);
    // Leaves the bus once count bytes in all have been received (0: off).
    void DisconnectAfter(size_t count) { disconnectAfter_ = count; }

    void Send(const uint8_t *data, size_t size) override;
    using Link::Send;
    void Disconnect() override { Unplug(); }
    Journal &Record() override { return journal_; }

private:
    void OnOut(const uint8_t *data, size_t size);
    platform::FakeUsbBackend::ControlAnswer OnControl(uint8_t requestType, uint8_t request, uint16_t length);

    struct Alive;

    std::shared_ptr<platform::FakeUsbBackend> bus_;
    Identity identity_;
    std::shared_ptr<PhoneSide> side_;
    Journal journal_;
    mutable std::mutex mutex_;
    int id_ = -1;
    std::vector<uint8_t> otpAnswer_;
    int controlError_ = 0;
    std::atomic<int> controlRequests_{0};
    std::atomic<bool> silent_{false};
    std::atomic<size_t> disconnectAfter_{0};
    std::atomic<size_t> received_{0};
    std::shared_ptr<Alive> alive_;
};

} // namespace vrdn::phonesim
