#pragma once
// A sysfs USB tree in a temp folder, laid out as the kernel does: device
// folders below <root>/sys/devices/pci0000:00/<controller>/usbN/... and
// links to them in <root>/sys/bus/usb/devices. Attributes end with a line
// feed as real ones do.

#include <cstdint>
#include <filesystem>
#include <string>

namespace vrdn::sendrill::testing {

class SysfsTree {
public:
    explicit SysfsTree(std::filesystem::path root);

    // usbN below the controller device, a hub with its port count.
    void AddRootHub(int bus, const std::string &controller, int ports);
    // A device at the sysfs name ("1-2", "1-2.3") below its parent; ports >
    // 0 makes it a hub. bLength -1 leaves the descriptors file out.
    void AddDevice(const std::string &name, std::uint16_t vendor, std::uint16_t product, int ports = 0,
                   int bLength = 18);
    void Remove(const std::string &name);
    void WriteAttribute(const std::string &name, const std::string &attribute,
                        const std::string &value) const;
    const std::filesystem::path &Root() const { return root_; }

private:
    std::filesystem::path FolderOf(const std::string &name) const;

    std::filesystem::path root_;
    std::filesystem::path bus_;
};

} // namespace vrdn::sendrill::testing
