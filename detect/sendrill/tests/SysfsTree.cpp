/*
 * Builds a fake sysfs USB tree on disk for tests. Real device folders nest under a PCI controller
 * folder, and the bus folder holds only symlinks to them, so a reader resolves names as it would
 * on a live system. The constructor creates the bus folder. AddDevice needs its parent (root hub
 * or hub device) to exist first, since it resolves the parent's bus link. WriteAttribute and
 * Remove find a device's real folder through FolderOf.
 */
#include "SysfsTree.h"

#include <cstdio>
#include <fstream>

namespace vrdn::sendrill::testing {

namespace {

// Four lowercase hex digits, zero padded, as idVendor and idProduct read: 0x05e3 gives "05e3". The
// buffer of 8 holds the digits plus the NUL.
std::string Hex4(std::uint16_t value) {
    char text[8];
    std::snprintf(text, sizeof(text), "%04x", value);
    return text;
}

} // namespace

SysfsTree::SysfsTree(std::filesystem::path root)
    : root_(std::move(root)), bus_(root_ / "sys/bus/usb/devices") {
    std::filesystem::create_directories(bus_);
}

void SysfsTree::AddRootHub(int bus, const std::string &controller, int ports) {
    const std::string name = "usb" + std::to_string(bus);
    const auto folder = root_ / "sys/devices/pci0000:00" / controller / name;
    std::filesystem::create_directories(folder);
    // The relative target resolves from the bus folder: three levels up from
    // <root>/sys/bus/usb/devices is <root>/sys.
    std::filesystem::create_symlink("../../../devices/pci0000:00/" + controller + "/" + name, bus_ / name);
    WriteAttribute(name, "maxchild", std::to_string(ports));
    WriteAttribute(name, "bDeviceClass", "09");
}

void SysfsTree::AddDevice(const std::string &name, std::uint16_t vendor, std::uint16_t product, int ports,
                          int bLength) {
    // The parent is the name without its last ".p", or usbN for "N-p".
    const auto dot = name.rfind('.');
    // For example, "1-2.3" gives parent "1-2", and "11-2" gives "usb11".
    const std::string parent =
        dot != std::string::npos ? name.substr(0, dot) : "usb" + name.substr(0, name.find('-'));
    // canonical follows the parent's bus link and throws when the parent was never added.
    const auto parentFolder = std::filesystem::canonical(bus_ / parent);
    std::filesystem::create_directories(parentFolder / name);
    std::filesystem::create_symlink(parentFolder / name, bus_ / name);
    WriteAttribute(name, "idVendor", Hex4(vendor));
    WriteAttribute(name, "idProduct", Hex4(product));
    // Class 09 marks a hub; every other device gets 00.
    WriteAttribute(name, "bDeviceClass", ports > 0 ? "09" : "00");
    if (ports > 0) {
        WriteAttribute(name, "maxchild", std::to_string(ports));
    }
    // One byte of bLength, then three fixed bytes. A bLength of 0 still writes the file, with a
    // zero first byte.
    if (bLength >= 0) {
        std::ofstream(FolderOf(name) / "descriptors", std::ios::binary)
            << static_cast<char>(bLength) << std::string("\x01\x00\x02", 3);
    }
}

void SysfsTree::Remove(const std::string &name) {
    // The folder goes first because FolderOf resolves through the link. Children's folders go with
    // it, but their links stay.
    std::filesystem::remove_all(FolderOf(name));
    std::filesystem::remove(bus_ / name);
}

void SysfsTree::WriteAttribute(const std::string &name, const std::string &attribute,
                               const std::string &value) const {
    // Opening truncates any earlier value. The line feed is added to every value.
    std::ofstream(FolderOf(name) / attribute) << value << "\n";
}

std::filesystem::path SysfsTree::FolderOf(const std::string &name) const {
    // Throws when the name has no bus entry.
    return std::filesystem::canonical(bus_ / name);
}

} // namespace vrdn::sendrill::testing
