/*
 * Simulates a USB bus inside the process: tests add devices, queue bytes a device sends, read back
 * what the host wrote, and queue faults that replace the outcome of coming transfer calls. Each
 * device is a Slot in one State guarded by one mutex and condition variable. Each Handle from Open
 * shares that State through a shared_ptr, so the State lives as long as any handle. Remove only
 * marks a slot absent, after which its transfers fail with kErrorNoDevice. Blocking reads and
 * time-out faults wait on the condition variable, which PushIn and Remove signal.
 */
#include "vrdn/platform/fake_usb_backend.h"

#include <algorithm>
#include <chrono>

#include "vrdn/platform/winusb_path.h"

namespace vrdn::platform {

// in holds bytes waiting for the host, out keeps every byte the host wrote, and faults queues
// injected faults per endpoint, with 0 used for control transfers.
struct FakeUsbBackend::Slot {
    Device device;
    bool present = true;
    std::deque<uint8_t> in;
    std::vector<uint8_t> out;
    OutListener outListener;
    ControlHandler controlHandler;
    std::map<uint8_t, std::deque<Fault>> faults;
    int openHandles = 0;
    int opensLeft = -1; // -1: no limit
    int openFailure = usb::kErrorIo;
};

struct FakeUsbBackend::State {
    std::mutex mutex;
    std::condition_variable changed;
    std::map<int, Slot> slots;
    // Ids start at 1 and only grow, so a removed device's id is never reused.
    int nextId = 1;

    // The next injected fault of endpoint, consumed; None when there is none.
    Fault TakeFault(Slot &slot, uint8_t endpoint) {
        auto found = slot.faults.find(endpoint);
        if (found == slot.faults.end() || found->second.empty()) {
            return Fault::None;
        }
        const Fault fault = found->second.front();
        found->second.pop_front();
        return fault;
    }
};

class FakeUsbBackend::Handle : public UsbDeviceHandle {
public:
    // Endpoints and failAutoClearStall are copied from the slot's Device when Open creates the
    // handle.
    Handle(std::shared_ptr<State> state, int id, std::vector<UsbEndpointInfo> endpoints, bool failPolicy)
        : state_(std::move(state)), id_(id), endpoints_(std::move(endpoints)), failPolicy_(failPolicy) {}

    // The slot stays after Remove, so the count still drops and IsClaimed turns false once the
    // last handle goes.
    ~Handle() override {
        std::lock_guard lock(state_->mutex);
        auto found = state_->slots.find(id_);
        if (found != state_->slots.end()) {
            --found->second.openHandles;
        }
    }

    size_t EndpointCount() const override { return endpoints_.size(); }

    bool QueryEndpoint(size_t index, UsbEndpointInfo *info) const override {
        if (index >= endpoints_.size()) {
            return false;
        }
        *info = endpoints_[index];
        return true;
    }

    bool SetAutoClearStall(uint8_t) override { return !failPolicy_; }

    // Faults come first, then the endpoint's direction bit picks the path. An IN read waits until
    // bytes are queued, the device leaves or the time-out passes, then takes up to length bytes:
    // with 700 queued and length 512 it returns 512 and leaves 188. An OUT write always takes the
    // whole buffer.
    int BulkTransfer(uint8_t endpoint, uint8_t *data, size_t length, size_t *transferred,
                     unsigned timeoutMs) override {
        *transferred = 0;
        std::unique_lock lock(state_->mutex);
        Slot *slot = Present();
        if (!slot) {
            return usb::kErrorNoDevice;
        }
        if (const int failed = ApplyFault(lock, *slot, endpoint, timeoutMs)) {
            return failed;
        }
        if (endpoint & usb::kEndpointDirIn) {
            const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
            state_->changed.wait_until(lock, deadline, [&] {
                Slot *current = Present();
                return !current || !current->in.empty();
            });
            // Looked up again because Remove may have run while the wait released the lock.
            slot = Present();
            if (!slot) {
                return usb::kErrorNoDevice;
            }
            const size_t count = std::min(length, slot->in.size());
            std::copy_n(slot->in.begin(), count, data);
            slot->in.erase(slot->in.begin(), slot->in.begin() + static_cast<long>(count));
            *transferred = count;
            // A short read is a success; only an empty queue at the deadline is a time-out.
            return count > 0 ? usb::kSuccess : usb::kErrorTimeout;
        }
        slot->out.insert(slot->out.end(), data, data + length);
        *transferred = length;
        // Copied under the lock and called after it is released, so a listener that calls PushIn
        // does not deadlock.
        const OutListener listener = slot->outListener;
        lock.unlock();
        if (listener) {
            listener(data, length);
        }
        return usb::kSuccess;
    }

    int ControlTransfer(uint8_t requestType, uint8_t request, uint16_t value, uint16_t index, uint8_t *data,
                        uint16_t length, unsigned timeoutMs) override {
        std::unique_lock lock(state_->mutex);
        Slot *slot = Present();
        if (!slot) {
            return usb::kErrorNoDevice;
        }
        // Control transfers draw their faults from endpoint 0.
        if (const int failed = ApplyFault(lock, *slot, 0, timeoutMs)) {
            return failed;
        }
        const ControlHandler handler = slot->controlHandler;
        lock.unlock();
        if (!handler) {
            return usb::kErrorPipe; // the device does not know the request
        }
        const ControlAnswer answer = handler(requestType, request, value, index, length);
        if (answer.result < 0) {
            return answer.result;
        }
        // Longer answers are cut to length; the result is the number of bytes copied, so a short
        // answer returns its own size.
        const size_t count = std::min<size_t>(length, answer.data.size());
        std::copy_n(answer.data.begin(), count, data);
        return static_cast<int>(count);
    }

    // Only checks that the device is still present.
    int ClearHalt(uint8_t) override {
        std::lock_guard lock(state_->mutex);
        return Present() ? usb::kSuccess : usb::kErrorNoDevice;
    }

private:
    Slot *Present() {
        auto found = state_->slots.find(id_);
        return (found != state_->slots.end() && found->second.present) ? &found->second : nullptr;
    }

    // Maps one consumed fault to the call's result, 0 meaning none. A Timeout holds the caller for
    // the whole time-out unless Remove wakes it, and then reports kErrorNoDevice.
    int ApplyFault(std::unique_lock<std::mutex> &lock, Slot &slot, uint8_t endpoint, unsigned timeoutMs) {
        switch (state_->TakeFault(slot, endpoint)) {
        case Fault::None:
            return 0;
        case Fault::Stall:
            return usb::kErrorPipe;
        case Fault::Error:
            return usb::kErrorIo;
        case Fault::NoDevice:
            return usb::kErrorNoDevice;
        case Fault::Timeout:
            // As a silent device would: the call lasts its time-out.
            state_->changed.wait_for(lock, std::chrono::milliseconds(timeoutMs), [&] { return !Present(); });
            return Present() ? usb::kErrorTimeout : usb::kErrorNoDevice;
        }
        return 0;
    }

    std::shared_ptr<State> state_;
    int id_;
    std::vector<UsbEndpointInfo> endpoints_;
    bool failPolicy_;
};

FakeUsbBackend::FakeUsbBackend() : state_(std::make_shared<State>()) {}
FakeUsbBackend::~FakeUsbBackend() = default;

int FakeUsbBackend::Add(const Device &device) {
    std::lock_guard lock(state_->mutex);
    const int id = state_->nextId++;
    state_->slots[id].device = device;
    return id;
}

void FakeUsbBackend::Remove(int id) {
    {
        std::lock_guard lock(state_->mutex);
        auto found = state_->slots.find(id);
        if (found == state_->slots.end()) {
            return;
        }
        // The slot keeps its counters and out bytes; dropping the callbacks stops calls into a
        // departed device.
        found->second.present = false;
        found->second.outListener = nullptr;
        found->second.controlHandler = nullptr;
    }
    // Wakes blocked IN reads and Timeout faults so they return kErrorNoDevice.
    state_->changed.notify_all();
}

void FakeUsbBackend::SetOutListener(int id, OutListener listener) {
    std::lock_guard lock(state_->mutex);
    auto found = state_->slots.find(id);
    if (found != state_->slots.end()) {
        found->second.outListener = std::move(listener);
    }
}

void FakeUsbBackend::SetControlHandler(int id, ControlHandler handler) {
    std::lock_guard lock(state_->mutex);
    auto found = state_->slots.find(id);
    if (found != state_->slots.end()) {
        found->second.controlHandler = std::move(handler);
    }
}

void FakeUsbBackend::PushIn(int id, const uint8_t *data, size_t size) {
    {
        std::lock_guard lock(state_->mutex);
        auto found = state_->slots.find(id);
        // Bytes for an unknown or removed device are dropped.
        if (found == state_->slots.end() || !found->second.present) {
            return;
        }
        found->second.in.insert(found->second.in.end(), data, data + size);
    }
    state_->changed.notify_all();
}

std::vector<uint8_t> FakeUsbBackend::OutBytes(int id) const {
    std::lock_guard lock(state_->mutex);
    auto found = state_->slots.find(id);
    return found == state_->slots.end() ? std::vector<uint8_t>{} : found->second.out;
}

void FakeUsbBackend::InjectFault(int id, uint8_t endpoint, Fault fault, int count) {
    std::lock_guard lock(state_->mutex);
    auto found = state_->slots.find(id);
    if (found == state_->slots.end()) {
        return;
    }
    for (int i = 0; i < count; ++i) {
        // Faults queue behind any already injected for this endpoint, one per call.
        found->second.faults[endpoint].push_back(fault);
    }
}

// opens is how many more Opens succeed: LimitOpens(id, 1, code) lets one through and fails the
// rest with code. Zero fails at once; a negative value means no limit, as it is only decremented
// above 0.
void FakeUsbBackend::LimitOpens(int id, int opens, int code) {
    std::lock_guard lock(state_->mutex);
    auto found = state_->slots.find(id);
    if (found != state_->slots.end()) {
        found->second.opensLeft = opens;
        found->second.openFailure = code;
    }
}

bool FakeUsbBackend::IsClaimed(int id) const { return OpenCount(id) > 0; }

int FakeUsbBackend::OpenCount(int id) const {
    std::lock_guard lock(state_->mutex);
    auto found = state_->slots.find(id);
    return found == state_->slots.end() ? 0 : found->second.openHandles;
}

// Present devices in id order, since std::map keeps its keys sorted.
std::vector<UsbDeviceInfo> FakeUsbBackend::ListDevices() {
    std::lock_guard lock(state_->mutex);
    std::vector<UsbDeviceInfo> devices;
    for (const auto &[id, slot] : state_->slots) {
        if (slot.present) {
            devices.push_back(slot.device.info);
        }
    }
    return devices;
}

// Takes the first present slot that WinusbPath::Matches accepts and runs its checks in order: set
// open result, exhausted limit, missing vendor interface, existing handle. A failure there is
// returned without trying later slots; kErrorNotFound when nothing matches.
int FakeUsbBackend::Open(const UsbDeviceInfo &which, std::unique_ptr<UsbDeviceHandle> *handle) {
    std::lock_guard lock(state_->mutex);
    for (auto &[id, slot] : state_->slots) {
        if (!slot.present || !WinusbPath::Matches(which, slot.device.info)) {
            continue;
        }
        if (slot.device.openResult != usb::kSuccess) {
            return slot.device.openResult;
        }
        if (slot.opensLeft == 0) {
            return slot.openFailure;
        }
        if (!slot.device.hasVendorInterface) {
            return usb::kErrorNotFound;
        }
        // A claimed interface cannot be claimed twice, as on a real bus.
        if (slot.openHandles > 0) {
            return usb::kErrorBusy;
        }
        // Only a successful Open counts down the limit.
        ++slot.openHandles;
        if (slot.opensLeft > 0) {
            --slot.opensLeft;
        }
        *handle = std::make_unique<Handle>(state_, id, slot.device.endpoints, slot.device.failAutoClearStall);
        return usb::kSuccess;
    }
    return usb::kErrorNotFound;
}

} // namespace vrdn::platform
