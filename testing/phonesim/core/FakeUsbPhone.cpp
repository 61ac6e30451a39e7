/*
 * Simulates a USB phone on a fake USB backend. Plug registers a device built from the current
 * Identity and installs handlers for OUT data and control requests, and Unplug removes it. A
 * PhoneSide is told of each connect, disconnect and received chunk. Bus handlers reach the phone
 * only through the shared Alive record, so they stop once the destructor clears it. Control
 * requests get a configurable OTP answer or error code, and any request other than the OTP request
 * is recorded in the journal as a violation. mutex_ guards the device id, identity and side, and
 * the side is always called after the lock is released.
 */
#include "phonesim/FakeUsbPhone.h"

#include <algorithm>

#include "vrdn/platform/winusb_path.h"

namespace vrdn::phonesim {

namespace {
// Bytes of the OTP answer outside the two value slots hold this value.
constexpr uint8_t kFiller = 0x5A;
} // namespace

// Callbacks from the bus hold this, not the phone: a phone being destroyed
// waits for a callback in flight and is never entered afterwards.
struct FakeUsbPhone::Alive {
    std::mutex mutex;
    FakeUsbPhone *phone = nullptr;
};

std::vector<uint8_t> FakeUsbPhone::OtpAnswer(const std::vector<uint8_t> &value1,
                                             const std::vector<uint8_t> &value2) {
    // A value longer than kOtpValueSize is cut to that size, and a shorter one leaves the rest of
    // its slot as filler; for example, a 3-byte value1 fills only the first three bytes at
    // kOtpOffset1.
    std::vector<uint8_t> answer(kOtpAnswerSize, kFiller);
    std::copy_n(value1.begin(), std::min(value1.size(), kOtpValueSize), answer.begin() + kOtpOffset1);
    std::copy_n(value2.begin(), std::min(value2.size(), kOtpValueSize), answer.begin() + kOtpOffset2);
    return answer;
}

FakeUsbPhone::FakeUsbPhone(std::shared_ptr<platform::FakeUsbBackend> bus, Identity identity,
                           std::shared_ptr<PhoneSide> side)
    : bus_(std::move(bus)), identity_(std::move(identity)), side_(std::move(side)),
      alive_(std::make_shared<Alive>()) {
    alive_->phone = this;
}

FakeUsbPhone::~FakeUsbPhone() {
    // Unplug runs first, so the device leaves the bus and the side hears OnDisconnect while the
    // phone is still whole. Only then is the record cleared, which stops later callbacks.
    Unplug();
    std::lock_guard lock(alive_->mutex);
    alive_->phone = nullptr;
}

void FakeUsbPhone::Plug() {
    std::shared_ptr<PhoneSide> side;
    {
        std::lock_guard lock(mutex_);
        // A second Plug does nothing; an id_ of -1 means unplugged.
        if (id_ >= 0) {
            return;
        }
        platform::FakeUsbBackend::Device device;
        device.info.bus = identity_.bus;
        device.info.portPath = identity_.ports;
        device.info.vendorId = identity_.vendorId;
        device.info.productId = identity_.productId;
        device.info.bcdDevice = identity_.bcdDevice;
        device.info.serial = identity_.serial;
        // The identity is copied into the device here, so SetIdentity has no effect until the next
        // Plug.
        id_ = bus_->Add(device);
        // The handlers hold only a weak reference, so they do not keep the record alive. Once the
        // phone and its record are gone, lock fails and the handler does nothing.
        std::weak_ptr<Alive> alive = alive_;
        bus_->SetOutListener(id_, [alive](const uint8_t *data, size_t size) {
            if (auto held = alive.lock()) {
                std::lock_guard guard(held->mutex);
                if (held->phone) {
                    held->phone->OnOut(data, size);
                }
            }
        });
        bus_->SetControlHandler(
            id_, [alive](uint8_t requestType, uint8_t request, uint16_t, uint16_t, uint16_t length) {
                // When no phone is live, the control request fails as if the device were missing.
                platform::FakeUsbBackend::ControlAnswer answer{platform::usb::kErrorNoDevice, {}};
                if (auto held = alive.lock()) {
                    std::lock_guard guard(held->mutex);
                    if (held->phone) {
                        answer = held->phone->OnControl(requestType, request, length);
                    }
                }
                return answer;
            });
        // The side is copied under the lock and called after it is released, so OnConnect can call
        // Send or IsPlugged, which take mutex_ themselves, without deadlocking.
        side = side_;
    }
    if (side) {
        side->OnConnect(*this);
    }
}

void FakeUsbPhone::Unplug() {
    std::shared_ptr<PhoneSide> side;
    {
        std::lock_guard lock(mutex_);
        if (id_ < 0) {
            return;
        }
        // The device leaves the bus before OnDisconnect, so the side already sees the phone as
        // unplugged.
        bus_->Remove(id_);
        id_ = -1;
        side = side_;
    }
    if (side) {
        side->OnDisconnect();
    }
}

bool FakeUsbPhone::IsPlugged() const {
    std::lock_guard lock(mutex_);
    return id_ >= 0;
}

void FakeUsbPhone::SetIdentity(const Identity &identity) {
    std::lock_guard lock(mutex_);
    identity_ = identity;
}

void FakeUsbPhone::SetSide(std::shared_ptr<PhoneSide> side) {
    std::lock_guard lock(mutex_);
    side_ = std::move(side);
}

FakeUsbPhone::Identity FakeUsbPhone::GetIdentity() const {
    std::lock_guard lock(mutex_);
    return identity_;
}

std::string FakeUsbPhone::InterfacePath(const std::string &guid) const {
    std::lock_guard lock(mutex_);
    platform::UsbDeviceInfo info;
    info.bus = identity_.bus;
    info.portPath = identity_.ports;
    info.vendorId = identity_.vendorId;
    info.productId = identity_.productId;
    info.serial = identity_.serial;
    // Built from the current identity. Scenario::LeaveUsb takes this path before Unplug, so the
    // removal event names the interface that was plugged.
    return platform::WinusbPath::Compose(info, guid);
}

int FakeUsbPhone::DeviceId() const {
    std::lock_guard lock(mutex_);
    return id_;
}

void FakeUsbPhone::SetOtpAnswer(const std::vector<uint8_t> &answer) {
    std::lock_guard lock(mutex_);
    otpAnswer_ = answer;
    // Setting an answer also clears any failure set by FailControl.
    controlError_ = 0;
}

void FakeUsbPhone::FailControl(int errorCode) {
    std::lock_guard lock(mutex_);
    // A non-zero code fails every later OTP request until SetOtpAnswer is called; zero turns
    // failing off.
    controlError_ = errorCode;
}

void FakeUsbPhone::InjectFault(uint8_t endpoint, platform::FakeUsbBackend::Fault fault, int count) {
    // Faults injected into an unplugged phone, and data sent to it, are dropped without notice.
    const int id = DeviceId();
    if (id >= 0) {
        bus_->InjectFault(id, endpoint, fault, count);
    }
}

void FakeUsbPhone::Send(const uint8_t *data, size_t size) {
    const int id = DeviceId();
    if (id >= 0) {
        bus_->PushIn(id, data, size);
    }
}

void FakeUsbPhone::OnOut(const uint8_t *data, size_t size) {
    journal_.Received(data, size);
    // With disconnectAfter_ non-zero, the phone unplugs itself once that many bytes have arrived
    // in total. For example, with a limit of 100, chunks of 60 and then 50 reach 110, so the
    // second chunk is journaled but never passed to the side.
    const size_t total = received_ += size;
    const size_t limit = disconnectAfter_;
    if (limit > 0 && total >= limit) {
        Unplug();
        return;
    }
    std::shared_ptr<PhoneSide> side;
    {
        std::lock_guard lock(mutex_);
        side = side_;
    }
    // While silent_ is set, the phone still journals and counts what arrives but does not answer.
    if (!silent_ && side) {
        side->OnBytes(data, size, *this);
    }
}

platform::FakeUsbBackend::ControlAnswer FakeUsbPhone::OnControl(uint8_t requestType, uint8_t request,
                                                                uint16_t length) {
    // Counted before the checks, so rejected requests are counted too.
    ++controlRequests_;
    std::lock_guard lock(mutex_);
    if (requestType != kOtpRequestType || request != kOtpRequest) {
        journal_.Violation("control request " + Journal::Hex(&requestType, 1) + "/" +
                           Journal::Hex(&request, 1) + " is not the OTP request");
        return {platform::usb::kErrorPipe, {}};
    }
    // A wrong length is only recorded; the request is still answered with the full stored answer.
    if (length != kOtpAnswerSize) {
        journal_.Violation("OTP request asks for " + std::to_string(length) + " bytes, not 60");
    }
    if (controlError_ != 0) {
        return {controlError_, {}};
    }
    return {platform::usb::kSuccess, otpAnswer_};
}

} // namespace vrdn::phonesim
