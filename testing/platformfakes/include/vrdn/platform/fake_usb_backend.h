#pragma once
// An in-process USB bus for tests and the simulated phone: devices with
// descriptors, bulk byte queues each way, scripted control answers, and
// faults injected per call. Thread-safe; listeners run without its lock.

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <vector>

#include "vrdn/platform/usb_backend.h"

namespace vrdn::platform {

class FakeUsbBackend : public UsbBackend {
public:
    static constexpr uint8_t kBulkIn = 0x81;
    static constexpr uint8_t kBulkOut = 0x01;
    static constexpr uint16_t kMaxPacket = 512;

    // What one transfer call does instead of its normal work.
    enum class Fault { None, Stall, Timeout, Error, NoDevice };

    struct Device {
        UsbDeviceInfo info;
        std::vector<UsbEndpointInfo> endpoints{{kBulkIn, 0x02, kMaxPacket}, {kBulkOut, 0x02, kMaxPacket}};
        bool hasVendorInterface = true;
        bool failAutoClearStall = false;
        int openResult = usb::kSuccess; // an error code makes Open fail
    };
    // Answer to a control transfer: bytes (may be short) or an error code.
    struct ControlAnswer {
        int result = usb::kSuccess;
        std::vector<uint8_t> data;
    };
    using ControlHandler = std::function<ControlAnswer(uint8_t requestType, uint8_t request, uint16_t value,
                                                       uint16_t index, uint16_t length)>;
    // Called with the bytes of each bulk OUT transfer, on the host's thread.
    using OutListener = std::function<void(const uint8_t *data, size_t size)>;

    FakeUsbBackend();
    ~FakeUsbBackend() override;

    // Adds a device and returns its id; it is listed until Remove.
    int Add(const Device &device);
    // The device leaves: open handles fail with kErrorNoDevice from now on.
    void Remove(int id);
    void SetOutListener(int id, OutListener listener);
    void SetControlHandler(int id, ControlHandler handler);
    // Bytes the device sends to the host (bulk IN queue).
    void PushIn(int id, const uint8_t *data, size_t size);
    // Everything the host sent with bulk OUT so far.
    std::vector<uint8_t> OutBytes(int id) const;
    // The next count transfers on endpoint of device id fail this way.
    void InjectFault(int id, uint8_t endpoint, Fault fault, int count = 1);
    // After opens more successful opens, every Open of device id fails with code.
    void LimitOpens(int id, int opens, int code);
    // True while a handle of the device is open (its interface claimed).
    bool IsClaimed(int id) const;
    int OpenCount(int id) const;

    std::vector<UsbDeviceInfo> ListDevices() override;
    int Open(const UsbDeviceInfo &which, std::unique_ptr<UsbDeviceHandle> *handle) override;

private:
    class Handle;
    struct State;
    struct Slot;
    std::shared_ptr<State> state_;
};

} // namespace vrdn::platform
