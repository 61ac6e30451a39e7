/*
 * Answers the scan's queries from the public maps and logs each query to asked before looking it
 * up. A query fails when its flag is set. Both connection queries share Answer, which picks its
 * fail flag through a pointer to member. Every port lookup goes through Find, so an unknown hub or
 * port reads as nothing connected, not as a failure.
 */
#include "FakeUsbTree.h"

namespace vrdn::sendrill::testing {

FakeUsbTree::Port FakeUsbTree::Device(std::uint16_t vendor, std::uint16_t product) {
    Port port;
    // Status connected, not a hub, with bLength 18: nonzero, which the scan requires before a
    // device can match.
    port.connection = {UsbConnection::kDeviceConnected, false, 18, vendor, product};
    return port;
}

FakeUsbTree::Port FakeUsbTree::HubPort(const std::string &name, std::uint16_t vendor, std::uint16_t product) {
    Port port = Device(vendor, product);
    port.connection.deviceIsHub = true;
    port.downstreamHub = name;
    return port;
}

std::optional<std::string> FakeUsbTree::LegacyController(int index) {
    const auto found = legacy.find(index);
    return found == legacy.end() ? std::nullopt : std::optional<std::string>(found->second);
}

std::vector<std::string> FakeUsbTree::InterfaceControllers() { return interfaces; }

std::optional<std::string> FakeUsbTree::ControllerKeyName(const std::string &controller) {
    // Recorded before the lookup, so unknown controllers and failed keys are counted too.
    asked.push_back("key " + controller);
    const auto found = controllers.find(controller);
    if (found == controllers.end() || found->second.failKey) {
        return std::nullopt;
    }
    return "key of " + controller;
}

std::optional<std::string> FakeUsbTree::RootHubName(const std::string &controller) {
    asked.push_back("root " + controller);
    const auto found = controllers.find(controller);
    // An empty rootHub reads as a failed query.
    if (found == controllers.end() || found->second.rootHub.empty()) {
        return std::nullopt;
    }
    return found->second.rootHub;
}

std::optional<int> FakeUsbTree::HubPortCount(const std::string &hub) {
    asked.push_back("count " + hub);
    const auto found = hubs.find(hub);
    if (found == hubs.end() || found->second.fail) {
        return std::nullopt;
    }
    return found->second.portCount;
}

std::optional<UsbConnection> FakeUsbTree::ConnectionEx(const std::string &hub, int port) {
    return Answer("ex ", hub, port, &Port::failEx);
}

std::optional<UsbConnection> FakeUsbTree::Connection(const std::string &hub, int port) {
    return Answer("old ", hub, port, &Port::failOld);
}

std::optional<UsbConnection> FakeUsbTree::Answer(const std::string &query, const std::string &hub, int port,
                                                 bool Port::*fails) {
    asked.push_back(query + hub + " " + std::to_string(port));
    const Port *found = Find(hub, port);
    if (found && found->*fails) {
        return std::nullopt;
    }
    // A missing port entry gives a default UsbConnection with kNoDeviceConnected, as a successful
    // answer.
    return found ? found->connection : UsbConnection{};
}

std::optional<std::string> FakeUsbTree::DownstreamHubName(const std::string &hub, int port) {
    asked.push_back("name " + hub + " " + std::to_string(port));
    const Port *found = Find(hub, port);
    // A port without a downstream name fails just as failName does.
    if (!found || found->failName || found->downstreamHub.empty()) {
        return std::nullopt;
    }
    return found->downstreamHub;
}

int FakeUsbTree::Count(const std::string &prefix) const {
    int count = 0;
    for (const auto &query : asked) {
        // rfind from position 0 is a starts-with test, so the prefix "key c1" also counts "key
        // c10".
        count += query.rfind(prefix, 0) == 0 ? 1 : 0;
    }
    return count;
}

const FakeUsbTree::Port *FakeUsbTree::Find(const std::string &hub, int port) const {
    const auto found = hubs.find(hub);
    if (found == hubs.end()) {
        return nullptr;
    }
    const auto item = found->second.ports.find(port);
    // The pointer refers into the map and stays valid until that port is erased or the map is
    // cleared.
    return item == found->second.ports.end() ? nullptr : &item->second;
}

} // namespace vrdn::sendrill::testing
