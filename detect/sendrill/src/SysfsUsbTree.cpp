/*
 * Answers the tree queries from sysfs alone: names are entries under devices_, and attributes are
 * small text files read fresh on each call. Controllers are the usbN entries, each its own root
 * hub, and a controller's key name comes from where its link points. A port's device name is built
 * from its hub's name, and its connection is filled from that device's attributes.
 */
#include "SysfsUsbTree.h"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <dirent.h>
#include <fstream>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

namespace vrdn::sendrill {

namespace {

constexpr const char *kRootHubPrefix = "usb";
constexpr const char *kHubClass = "09";
// An attribute longer than this is no attribute sysfs writes.
constexpr std::streamsize kMaxAttribute = 4096;

// N of a root hub "usbN"; 0 for any other name.
int RootHubNumber(const std::string &name) {
    // Accepts usb followed by one to four digits, so the value stays below 10000. usb3 gives 3,
    // while usb, usb3a and usb12345 give 0. usb0 also gives 0, which callers refuse as not above
    // 0.
    const std::string prefix = kRootHubPrefix;
    if (name.size() <= prefix.size() || name.size() > prefix.size() + 4 ||
        name.compare(0, prefix.size(), prefix) != 0) {
        return 0;
    }
    int number = 0;
    for (size_t i = prefix.size(); i < name.size(); ++i) {
        if (name[i] < '0' || name[i] > '9') {
            return 0;
        }
        number = number * 10 + (name[i] - '0');
    }
    return number;
}

std::string Trim(const std::string &text) {
    const auto first = text.find_first_not_of(" \t\r\n");
    if (first == std::string::npos) {
        return {};
    }
    // Text of only blanks gives empty; the newline that ends a sysfs value is dropped here.
    return text.substr(first, text.find_last_not_of(" \t\r\n") - first + 1);
}

std::optional<unsigned long> Number(const std::optional<std::string> &text, int base) {
    if (!text || text->empty()) {
        return std::nullopt;
    }
    char *end = nullptr;
    const unsigned long value = std::strtoul(text->c_str(), &end, base);
    // Trailing characters refuse the value: 1a2b reads as 0x1a2b in base 16 but gives nullopt in
    // base 10.
    if (*end != '\0') {
        return std::nullopt;
    }
    return value;
}

} // namespace

SysfsUsbTree::SysfsUsbTree(const std::filesystem::path &root) : devices_(root / "sys/bus/usb/devices") {}

std::optional<std::string> SysfsUsbTree::LegacyController(int index) {
    // Index 0 is usb1.
    const std::string name = kRootHubPrefix + std::to_string(index + 1);
    return IsDevice(name) ? std::optional<std::string>(name) : std::nullopt;
}

std::vector<std::string> SysfsUsbTree::InterfaceControllers() {
    std::vector<std::pair<int, std::string>> found;
    std::unique_ptr<DIR, int (*)(DIR *)> folder(opendir(devices_.c_str()), closedir);
    if (!folder) {
        return {};
    }
    while (const dirent *item = readdir(folder.get())) {
        const int number = RootHubNumber(item->d_name);
        if (number > 0) {
            found.emplace_back(number, item->d_name);
        }
    }
    // Sorted by number, so usb2 comes before usb10, which text order would reverse.
    std::sort(found.begin(), found.end());
    std::vector<std::string> controllers;
    for (auto &item : found) {
        controllers.push_back(std::move(item.second));
    }
    return controllers;
}

std::optional<std::string> SysfsUsbTree::ControllerKeyName(const std::string &controller) {
    // The bus entry links to .../<controller device>/usbN.
    char target[PATH_MAX];
    // readlink does not end the text with NUL, so its length is used; a non-link or an error gives
    // nullopt.
    const ssize_t length = readlink((devices_ / controller).c_str(), target, sizeof(target) - 1);
    if (length <= 0) {
        return std::nullopt;
    }
    const std::filesystem::path parent = std::filesystem::path(std::string(target, length)).parent_path();
    const std::string name = parent.filename().string();
    // A link to a bare usbN has an empty parent name and so no key name.
    if (name.empty() || name == "." || name == "..") {
        return std::nullopt;
    }
    return name;
}

std::optional<std::string> SysfsUsbTree::RootHubName(const std::string &controller) {
    return IsDevice(controller) ? std::optional<std::string>(controller) : std::nullopt;
}

std::optional<int> SysfsUsbTree::HubPortCount(const std::string &hub) {
    const auto count = Number(Attribute(hub, "maxchild"), 10);
    // More than 255 ports is refused, which bounds the scanner's port loop.
    if (!count || *count > 255) {
        return std::nullopt;
    }
    return static_cast<int>(*count);
}

std::optional<UsbConnection> SysfsUsbTree::ConnectionEx(const std::string &hub, int port) {
    const std::string device = PortDevice(hub, port);
    if (device.empty()) {
        return std::nullopt;
    }
    UsbConnection connection;
    if (!IsDevice(device)) {
        // A port with no device entry is still answered, but without the connected status set
        // below.
        return connection;
    }
    connection.connectionStatus = UsbConnection::kDeviceConnected;
    // A device is a hub only when bDeviceClass reads exactly 09; a missing or unparsable id
    // becomes 0.
    connection.deviceIsHub = Attribute(device, "bDeviceClass") == kHubClass;
    connection.idVendor = static_cast<std::uint16_t>(Number(Attribute(device, "idVendor"), 16).value_or(0));
    connection.idProduct = static_cast<std::uint16_t>(Number(Attribute(device, "idProduct"), 16).value_or(0));
    // bLength is the first byte of the binary descriptors.
    std::ifstream descriptors(devices_ / device / "descriptors", std::ios::binary);
    char first = 0;
    // A missing or empty descriptors file leaves bLength at its default.
    if (descriptors.get(first)) {
        connection.bLength = static_cast<std::uint8_t>(first);
    }
    return connection;
}

std::optional<UsbConnection> SysfsUsbTree::Connection(const std::string &hub, int port) {
    // sysfs has one view of a port: the older query sees what the extended one does.
    return ConnectionEx(hub, port);
}

std::optional<std::string> SysfsUsbTree::DownstreamHubName(const std::string &hub, int port) {
    const std::string device = PortDevice(hub, port);
    return !device.empty() && IsDevice(device) ? std::optional<std::string>(device) : std::nullopt;
}

std::string SysfsUsbTree::PortDevice(const std::string &hub, int port) {
    const int bus = RootHubNumber(hub);
    if (bus > 0) {
        // Root hub usb2, port 3 gives 2-3; hub 2-3, port 1 gives 2-3.1; a name without - or
        // holding / gives empty.
        return std::to_string(bus) + "-" + std::to_string(port);
    }
    if (hub.find('-') == std::string::npos || hub.find('/') != std::string::npos) {
        return {};
    }
    return hub + "." + std::to_string(port);
}

std::optional<std::string> SysfsUsbTree::Attribute(const std::string &device, const char *name) const {
    std::ifstream in(devices_ / device / name, std::ios::binary);
    if (!in) {
        return std::nullopt;
    }
    // At most kMaxAttribute bytes are read, and the string is cut to what was read.
    std::string text(static_cast<size_t>(kMaxAttribute), '\0');
    in.read(text.data(), kMaxAttribute);
    text.resize(static_cast<size_t>(in.gcount()));
    return Trim(text);
}

bool SysfsUsbTree::IsDevice(const std::string &device) const {
    struct stat st {};
    // stat follows links, so the linked device entries under devices_ count as folders.
    return stat((devices_ / device).c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

} // namespace vrdn::sendrill
