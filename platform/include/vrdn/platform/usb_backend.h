#pragma once
// WinUSB pipes over a USB library: the real one is libusb-1.0, tests install
// the in-process fake. Results are 0 or a negative library error code, the
// values libusb uses, so "Error:%d" texts show what the library said.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "vrdn/platform/export.h"

namespace vrdn::platform {

namespace usb {
constexpr int kSuccess = 0;
constexpr int kErrorIo = -1;
constexpr int kErrorInvalidParam = -2;
constexpr int kErrorAccess = -3;
constexpr int kErrorNoDevice = -4;
constexpr int kErrorNotFound = -5;
constexpr int kErrorBusy = -6;
constexpr int kErrorTimeout = -7;
constexpr int kErrorOverflow = -8;
constexpr int kErrorPipe = -9;
constexpr int kErrorOther = -99;

constexpr uint8_t kVendorClass = 0xFF;
constexpr uint8_t kEndpointDirIn = 0x80;
constexpr uint8_t kTransferTypeMask = 0x03;
constexpr uint8_t kTransferTypeBulk = 0x02;
} // namespace usb

// One device as the bus lists it.
struct UsbDeviceInfo {
    uint8_t bus = 0;
    std::vector<uint8_t> portPath; // port numbers from the root hub, e.g. {2, 3}
    uint16_t vendorId = 0;
    uint16_t productId = 0;
    uint16_t bcdDevice = 0;
    std::string serial; // empty when the device has none or it cannot be read
};

struct UsbEndpointInfo {
    uint8_t address = 0;    // bit 7 set = IN
    uint8_t attributes = 0; // low two bits: transfer type
    uint16_t maxPacketSize = 0;
    bool IsBulk() const { return (attributes & usb::kTransferTypeMask) == usb::kTransferTypeBulk; }
    bool IsIn() const { return (address & usb::kEndpointDirIn) != 0; }
};

// An opened device with its vendor-class interface claimed; closing (the
// destructor) releases the interface and the device.
class VRDN_PLATFORM_API UsbDeviceHandle {
public:
    virtual ~UsbDeviceHandle();
    // Endpoints of the claimed interface's alternate setting 0, in order.
    virtual size_t EndpointCount() const = 0;
    // False when the endpoint cannot be queried.
    virtual bool QueryEndpoint(size_t index, UsbEndpointInfo *info) const = 0;
    // The pipe policy that clears a stall by itself; false when refused.
    virtual bool SetAutoClearStall(uint8_t endpoint) = 0;
    // Bulk transfer on endpoint (direction from its bit 7); *transferred is
    // set also when the result is an error such as a time-out.
    virtual int BulkTransfer(uint8_t endpoint, uint8_t *data, size_t length, size_t *transferred,
                             unsigned timeoutMs) = 0;
    // Control transfer on the default pipe: the count transferred (>= 0) or
    // an error code.
    virtual int ControlTransfer(uint8_t requestType, uint8_t request, uint16_t value, uint16_t index,
                                uint8_t *data, uint16_t length, unsigned timeoutMs) = 0;
    virtual int ClearHalt(uint8_t endpoint) = 0;
};

class VRDN_PLATFORM_API UsbBackend {
public:
    virtual ~UsbBackend();
    // The devices present now; empty when the bus cannot be read.
    virtual std::vector<UsbDeviceInfo> ListDevices() = 0;
    // Opens the present device matching vendor/product and either the serial
    // (when not empty) or bus and port path, claims its first vendor-class
    // interface and returns 0, or an error code (kErrorNotFound when absent).
    virtual int Open(const UsbDeviceInfo &which, std::unique_ptr<UsbDeviceHandle> *handle) = 0;
};

// The process's backend: libusb, or the one a test installed.
VRDN_PLATFORM_API std::shared_ptr<UsbBackend> CurrentUsbBackend();

namespace testing {
// Installs backend for the whole process; null restores libusb.
VRDN_PLATFORM_API void SetUsbBackend(std::shared_ptr<UsbBackend> backend);
} // namespace testing

} // namespace vrdn::platform
