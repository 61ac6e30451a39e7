#pragma once
// A USB tree in memory that answers the scan's queries, can fail each one,
// and keeps the list of queries it was asked.

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "UsbTreeSource.h"

namespace vrdn::sendrill::testing {

// The ids the tests' build of Sendrill is configured with (vendor A with
// product A, vendor B with products B1 and B2), and one that is none of them.
struct TestIds {
    static constexpr std::uint16_t VendorA() { return 0x1A2B; }
    static constexpr std::uint16_t ProductA() { return 0x3C4D; }
    static constexpr std::uint16_t VendorB() { return 0x5E6F; }
    static constexpr std::uint16_t ProductB1() { return 0x7A01; }
    static constexpr std::uint16_t ProductB2() { return 0x7A02; }
    static constexpr std::uint16_t OtherVendor() { return 0x1111; }
};

class FakeUsbTree : public UsbTreeSource {
public:
    struct Port {
        UsbConnection connection;
        std::string downstreamHub; // for hubs
        bool failEx = false;
        bool failOld = false;
        bool failName = false;
    };
    struct Hub {
        int portCount = 0;
        bool fail = false;
        std::map<int, Port> ports; // absent: nothing connected
    };
    struct Controller {
        bool failKey = false;
        std::string rootHub; // empty: the root hub name cannot be read
    };

    // A connected non-hub device, and a hub leading to name.
    static Port Device(std::uint16_t vendor, std::uint16_t product);
    static Port HubPort(const std::string &name, std::uint16_t vendor = 0, std::uint16_t product = 0);

    std::map<int, std::string> legacy; // index 0..9 -> controller
    std::vector<std::string> interfaces;
    std::map<std::string, Controller> controllers;
    std::map<std::string, Hub> hubs;
    // "key C", "root C", "count H", "ex H p", "old H p", "name H p"
    std::vector<std::string> asked;

    std::optional<std::string> LegacyController(int index) override;
    std::vector<std::string> InterfaceControllers() override;
    std::optional<std::string> ControllerKeyName(const std::string &controller) override;
    std::optional<std::string> RootHubName(const std::string &controller) override;
    std::optional<int> HubPortCount(const std::string &hub) override;
    std::optional<UsbConnection> ConnectionEx(const std::string &hub, int port) override;
    std::optional<UsbConnection> Connection(const std::string &hub, int port) override;
    std::optional<std::string> DownstreamHubName(const std::string &hub, int port) override;

    // How often a query that begins with prefix was asked.
    int Count(const std::string &prefix) const;

private:
    std::optional<UsbConnection> Answer(const std::string &query, const std::string &hub, int port,
                                        bool Port::*fails);
    const Port *Find(const std::string &hub, int port) const;
};

} // namespace vrdn::sendrill::testing
