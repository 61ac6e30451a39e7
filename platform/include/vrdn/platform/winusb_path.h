#pragma once
// WinUSB device paths keep their Windows shape because the system parses
// them: \\?\usb#vid_vvvv&pid_pppp#INSTANCE#{guid}. INSTANCE is the USB
// serial number when it is a plain token, else the location loc_<bus>-<ports>.
// A path is an identifier matched against the bus, never opened as a file.

#include <optional>
#include <string>

#include "vrdn/platform/export.h"
#include "vrdn/platform/usb_backend.h"

namespace vrdn::platform {

class VRDN_PLATFORM_API WinusbPath {
public:
    static constexpr size_t kMaxSerial = 64;

    // guid in braces, any case; the path holds it in lower case.
    static std::string Compose(const UsbDeviceInfo &device, const std::string &guid);
    // "loc_1-2.3"
    static std::string Location(const UsbDeviceInfo &device);
    static bool IsPlainSerial(const std::string &serial);
    // Vendor, product and either serial or bus and ports from a path;
    // nullopt when the path does not have the shape.
    static std::optional<UsbDeviceInfo> Parse(const std::string &path);
    // True when device is the one the parsed path names.
    static bool Matches(const UsbDeviceInfo &wanted, const UsbDeviceInfo &device);
};

} // namespace vrdn::platform
