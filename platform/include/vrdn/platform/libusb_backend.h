#pragma once
// The real USB backend over libusb-1.0.

#include <memory>

#include "vrdn/platform/export.h"
#include "vrdn/platform/usb_backend.h"

namespace vrdn::platform {

class VRDN_PLATFORM_API LibusbBackend : public UsbBackend {
public:
    // Per-call limit of a bulk transfer is the caller's; reads ask for whole
    // packets and keep the surplus for the next read.
    LibusbBackend();
    ~LibusbBackend() override;
    LibusbBackend(const LibusbBackend &) = delete;
    LibusbBackend &operator=(const LibusbBackend &) = delete;

    // False when libusb could not be initialised; every call then fails.
    bool IsReady() const;

    std::vector<UsbDeviceInfo> ListDevices() override;
    // The first vendor-class interface of the present device and the
    // endpoints of its alternate setting 0, from the descriptors alone (the
    // device is not opened); 0 or an error code.
    int DescribeInterface(const UsbDeviceInfo &which, int *interfaceNumber,
                          std::vector<UsbEndpointInfo> *endpoints);
    int Open(const UsbDeviceInfo &which, std::unique_ptr<UsbDeviceHandle> *handle) override;

private:
    class Handle;
    struct Context;
    std::shared_ptr<Context> context_;
};

} // namespace vrdn::platform
