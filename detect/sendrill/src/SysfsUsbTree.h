#pragma once
// The USB tree as sysfs shows it under <root>/sys/bus/usb/devices: legacy
// controller n is usb<n+1>, every usbN is a controller of the second pass;
// its key name is the controller device above usbN and its root hub is usbN;
// port p of root hub usbN is device "N-p", of any other hub H "H.p".

#include <filesystem>

#include "UsbTreeSource.h"

namespace vrdn::sendrill {

class SysfsUsbTree : public UsbTreeSource {
public:
    // root "/" for the machine's own sysfs; a temp folder in tests.
    explicit SysfsUsbTree(const std::filesystem::path &root);

    std::optional<std::string> LegacyController(int index) override;
    std::vector<std::string> InterfaceControllers() override;
    std::optional<std::string> ControllerKeyName(const std::string &controller) override;
    std::optional<std::string> RootHubName(const std::string &controller) override;
    std::optional<int> HubPortCount(const std::string &hub) override;
    std::optional<UsbConnection> ConnectionEx(const std::string &hub, int port) override;
    std::optional<UsbConnection> Connection(const std::string &hub, int port) override;
    std::optional<std::string> DownstreamHubName(const std::string &hub, int port) override;

private:
    // The device at a hub port; empty for a hub name of no known shape.
    static std::string PortDevice(const std::string &hub, int port);
    // An attribute's value trimmed at both ends; nullopt when unreadable.
    std::optional<std::string> Attribute(const std::string &device, const char *name) const;
    bool IsDevice(const std::string &device) const;

    std::filesystem::path devices_;
};

} // namespace vrdn::sendrill
