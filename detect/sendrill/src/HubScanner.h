#pragma once
// One scan of the USB tree: every host controller, its root hub and every
// hub below, each connected device compared with TargetUsbIds.

#include <atomic>
#include <string>

#include "UsbTreeSource.h"

namespace vrdn::sendrill {

class HubScanner {
public:
    explicit HubScanner(UsbTreeSource &tree) : tree_(tree) {}

    // 1 when a matching device is connected, else 0; TargetFound holds the
    // same afterwards.
    int ScanHostControllers();
    // Read by the main thread once the scanning thread has ended.
    int TargetFound() const { return targetFound_.load(); }
    // A non-hub device with these ids is a phone.
    static bool IsTarget(std::uint16_t idVendor, std::uint16_t idProduct);

private:
    void ScanController(const std::string &controller);
    void ScanHub(const std::string &hub);
    void ScanHubPorts(const std::string &hub, int portCount);

    UsbTreeSource &tree_;
    std::atomic<int> targetFound_{0};
};

} // namespace vrdn::sendrill
