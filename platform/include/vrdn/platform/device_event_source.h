#pragma once
// Arrivals and removals of COM ports and WinUSB interfaces, standing in for
// a hidden window and its device-change notifications. One thread calls
// Start, Register and Wait; Quit (and Unregister) may come from any thread.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "vrdn/platform/export.h"

namespace vrdn::platform {

struct DeviceEvent {
    enum class Kind {
        PortArrival,
        PortRemoval,
        InterfaceArrival,
        InterfaceRemoval,
        UsbDeviceArrival,
        UsbDeviceRemoval
    };
    Kind kind = Kind::PortArrival;
    // "COMn" for a port; the WinUSB path for an interface; the sysfs name
    // ("1-2.3", "usb1") for a USB device.
    std::string name;
};

// What the WinUSB rows of a registration watch for.
struct DeviceEventConfig {
    uint16_t vendorId = 0;
    std::string interfaceClass; // "{guid}", the class of the phones' WinUSB interface
};

class VRDN_PLATFORM_API DeviceEventSource {
public:
    // The setup class of COM ports, as the class table names it.
    static constexpr const char *kPortsClass = "{4D36E978-E325-11CE-BFC1-08002BE10318}";
    static constexpr const char *kNullClass = "{00000000-0000-0000-0000-000000000000}";
    // USB devices of any kind (hubs included) and USB hubs, as the device
    // interface classes name them.
    static constexpr const char *kUsbDeviceClass = "{A5DCBF10-6530-11D2-901F-00C04FB951ED}";
    static constexpr const char *kUsbHubClass = "{F18A0E88-C30C-11D0-8815-00A0C906BED8}";

    enum class WaitResult { Event, Timeout, Quit };

    virtual ~DeviceEventSource();
    // False when the source cannot run at all (no events will come).
    virtual bool Start() = 0;
    // One row of the class table: the null class does nothing, the Ports
    // class watches ttys (and the COM folder), the configured WinUSB class
    // watches USB interfaces, the USB device class every USB device and hub
    // (the hub class adds nothing: hubs are USB devices). False when the row
    // cannot be watched.
    virtual bool Register(const std::string &classGuid) = 0;
    virtual void Unregister() = 0;
    // Blocks until an event (true) or Quit (false).
    virtual bool Wait(DeviceEvent *event) = 0;
    // As Wait, giving up after timeoutMs (negative: never).
    virtual WaitResult WaitFor(DeviceEvent *event, int timeoutMs) = 0;
    // Ends every Wait, now and later, until the next Start.
    virtual void Quit() = 0;
};

// A new source for the process: the udev/COM-folder one, or what a test
// installed.
VRDN_PLATFORM_API std::shared_ptr<DeviceEventSource> MakeDeviceEventSource(const DeviceEventConfig &config);

namespace testing {
using DeviceEventSourceFactory = std::function<std::shared_ptr<DeviceEventSource>(const DeviceEventConfig &)>;
// Replaces the factory for the whole process; empty restores the real one.
VRDN_PLATFORM_API void SetDeviceEventSourceFactory(DeviceEventSourceFactory factory);
} // namespace testing

} // namespace vrdn::platform
