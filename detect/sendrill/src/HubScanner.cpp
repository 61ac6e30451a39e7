/*
 * Walks the USB tree for a target in two passes: first the legacy controllers by index, then every
 * controller the tree lists, but only if the first pass found none. Each controller leads to its
 * root hub, whose ports are read one by one, descending into the hubs below. targetFound_ is
 * cleared when each scan starts and set to 1 on a match.
 */
#include "HubScanner.h"

#include "TargetUsbIds.h"

namespace vrdn::sendrill {

namespace {

// The TargetUsbIds entries are compared on their low 16 bits only.
std::uint16_t Low16(std::uint32_t value) { return static_cast<std::uint16_t>(value & 0xFFFF); }

} // namespace

bool HubScanner::IsTarget(std::uint16_t idVendor, std::uint16_t idProduct) {
    const auto [vendorA, productA, vendorB, productB1, productB2] = TargetUsbIds;
    return (idVendor == Low16(vendorA) && idProduct == Low16(productA)) ||
           (idVendor == Low16(vendorB) && idProduct == Low16(productB2)) ||
           (idVendor == Low16(vendorB) && idProduct == Low16(productB1));
}

int HubScanner::ScanHostControllers() {
    targetFound_ = 0;
    for (int index = 0; index < UsbTreeSource::kLegacyControllers; ++index) {
        if (const auto controller = tree_.LegacyController(index)) {
            ScanController(*controller);
        }
    }
    if (targetFound_) {
        return 1;
    }
    // Controllers of the first pass are walked again: every scan is afresh.
    for (const auto &controller : tree_.InterfaceControllers()) {
        ScanController(controller);
    }
    return targetFound_;
}

void HubScanner::ScanController(const std::string &controller) {
    if (!tree_.ControllerKeyName(controller)) {
        return;
    }
    if (const auto rootHub = tree_.RootHubName(controller)) {
        ScanHub(*rootHub);
    }
}

void HubScanner::ScanHub(const std::string &hub) {
    if (const auto portCount = tree_.HubPortCount(hub)) {
        ScanHubPorts(hub, *portCount);
    }
}

void HubScanner::ScanHubPorts(const std::string &hub, int portCount) {
    for (int port = 1; port <= portCount; ++port) {
        // The extended query is tried first; a port that neither query answers is skipped.
        auto connection = tree_.ConnectionEx(hub, port);
        if (!connection) {
            connection = tree_.Connection(hub, port);
        }
        if (!connection) {
            continue;
        }
        // A hub never counts as a target, whatever its ids, and neither does a device whose
        // bLength is 0.
        if (!connection->deviceIsHub && connection->connectionStatus == UsbConnection::kDeviceConnected &&
            connection->bLength != 0 && IsTarget(connection->idVendor, connection->idProduct)) {
            // Only this hub's remaining ports are left out.
            targetFound_ = 1;
            return;
        }
        // Hubs are entered at any depth; a hub whose name cannot be found is passed over.
        if (connection->deviceIsHub) {
            if (const auto below = tree_.DownstreamHubName(hub, port)) {
                ScanHub(*below);
            }
        }
    }
}

} // namespace vrdn::sendrill
