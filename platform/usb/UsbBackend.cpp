/*
 * Holds the process-wide USB backend under a mutex and creates the libusb one on first use or
 * after a test resets it.
 */
#include "vrdn/platform/usb_backend.h"

#include <mutex>

#include "vrdn/platform/libusb_backend.h"

namespace vrdn::platform {

UsbDeviceHandle::~UsbDeviceHandle() = default;
UsbBackend::~UsbBackend() = default;

namespace {

std::mutex &BackendMutex() {
    static std::mutex mutex;
    return mutex;
}

std::shared_ptr<UsbBackend> &Installed() {
    static std::shared_ptr<UsbBackend> backend;
    return backend;
}

} // namespace

// Creates a LibusbBackend lazily; callers holding an earlier backend keep it alive after a
// replacement.
std::shared_ptr<UsbBackend> CurrentUsbBackend() {
    std::lock_guard lock(BackendMutex());
    auto &backend = Installed();
    if (!backend) {
        backend = std::make_shared<LibusbBackend>();
    }
    return backend;
}

namespace testing {
// Installing null makes the next CurrentUsbBackend build a new libusb backend.
void SetUsbBackend(std::shared_ptr<UsbBackend> backend) {
    std::lock_guard lock(BackendMutex());
    Installed() = std::move(backend);
}
} // namespace testing

} // namespace vrdn::platform
