#pragma once
// What one scan asks of the USB stack: host controllers, their root hubs,
// hub port counts, what is connected at each hub port, and the hubs below.
// Each query may fail (nullopt); the scan then skips the smallest unit.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace vrdn::sendrill {

// What a hub port reports of its connection.
struct UsbConnection {
    static constexpr int kNoDeviceConnected = 0;
    static constexpr int kDeviceConnected = 1;

    int connectionStatus = kNoDeviceConnected;
    bool deviceIsHub = false;
    std::uint8_t bLength = 0; // of the device descriptor
    std::uint16_t idVendor = 0;
    std::uint16_t idProduct = 0;
};

class UsbTreeSource {
public:
    static constexpr int kLegacyControllers = 10;

    virtual ~UsbTreeSource() = default;
    // Pass 1: the controller under legacy index 0..9, nullopt when it is not
    // there.
    virtual std::optional<std::string> LegacyController(int index) = 0;
    // Pass 2: every present controller, in order.
    virtual std::vector<std::string> InterfaceControllers() = 0;
    virtual std::optional<std::string> ControllerKeyName(const std::string &controller) = 0;
    virtual std::optional<std::string> RootHubName(const std::string &controller) = 0;
    // Opens the hub and asks its port count.
    virtual std::optional<int> HubPortCount(const std::string &hub) = 0;
    // The extended connection query, and the older one it falls back to.
    virtual std::optional<UsbConnection> ConnectionEx(const std::string &hub, int port) = 0;
    virtual std::optional<UsbConnection> Connection(const std::string &hub, int port) = 0;
    virtual std::optional<std::string> DownstreamHubName(const std::string &hub, int port) = 0;
};

} // namespace vrdn::sendrill
