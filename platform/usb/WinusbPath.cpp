/*
 * Builds and parses WinUSB device paths and matches a parsed path against listed devices. Compose
 * uses the serial as instance when IsPlainSerial accepts it, and the "loc_" location otherwise.
 * Parse reverses that, and Matches relies on the same rule, so a serial path and a location path
 * can never match the same device.
 */
#include "vrdn/platform/winusb_path.h"

#include <cctype>
#include <cstdio>

namespace vrdn::platform {

namespace {

constexpr const char *kPrefix = "\\\\?\\usb#";
constexpr size_t kPrefixLength = 8;
constexpr const char *kLocationTag = "loc_";
constexpr size_t kLocationTagLength = 4;
// Most port numbers a location may carry.
constexpr size_t kMaxPorts = 7;

std::string Lower(std::string text) {
    for (auto &c : text) {
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    return text;
}

// Exactly four hex digits at text[at], either case; false when fewer than four characters remain.
bool ParseHex4(const std::string &text, size_t at, uint16_t *value) {
    if (at + 4 > text.size()) {
        return false;
    }
    unsigned result = 0;
    for (size_t i = at; i < at + 4; ++i) {
        const int c = std::tolower(static_cast<unsigned char>(text[i]));
        if (!std::isxdigit(c)) {
            return false;
        }
        result = result * 16 + static_cast<unsigned>(std::isdigit(c) ? c - '0' : c - 'a' + 10);
    }
    *value = static_cast<uint16_t>(result);
    return true;
}

// "1-2.3" -> bus 1, ports {2, 3}
bool ParseLocation(const std::string &text, UsbDeviceInfo *info) {
    unsigned number = 0;
    bool haveDigit = false;
    bool haveBus = false;
    for (const char c : text) {
        if (std::isdigit(static_cast<unsigned char>(c))) {
            number = number * 10 + static_cast<unsigned>(c - '0');
            if (number > 255) {
                return false;
            }
            haveDigit = true;
            continue;
        }
        // Rejects an empty number, any other separator, a '.' before the bus and a second '-': the
        // '-' must come exactly when no bus is set yet.
        if (!haveDigit || (c == '-') == haveBus || (c != '-' && c != '.')) {
            return false;
        }
        if (!haveBus) {
            info->bus = static_cast<uint8_t>(number);
            haveBus = true;
        } else {
            info->portPath.push_back(static_cast<uint8_t>(number));
        }
        number = 0;
        haveDigit = false;
    }
    // Ports are capped at kMaxPorts counting the last one, and a trailing separator ("1-") leaves
    // no digit and fails.
    if (!haveBus || !haveDigit || info->portPath.size() >= kMaxPorts) {
        return false;
    }
    info->portPath.push_back(static_cast<uint8_t>(number));
    return true;
}

} // namespace

bool WinusbPath::IsPlainSerial(const std::string &serial) {
    // A "loc_" serial is refused so it cannot be mistaken for a location instance.
    if (serial.empty() || serial.size() > kMaxSerial || serial.rfind(kLocationTag, 0) == 0) {
        return false;
    }
    for (const char c : serial) {
        if (!std::isalnum(static_cast<unsigned char>(c)) && c != '.' && c != '_' && c != '-') {
            return false;
        }
    }
    return true;
}

std::string WinusbPath::Location(const UsbDeviceInfo &device) {
    std::string text = kLocationTag + std::to_string(device.bus) + "-";
    for (size_t i = 0; i < device.portPath.size(); ++i) {
        if (i > 0) {
            text += '.';
        }
        text += std::to_string(device.portPath[i]);
    }
    return text;
}

std::string WinusbPath::Compose(const UsbDeviceInfo &device, const std::string &guid) {
    char ids[32];
    std::snprintf(ids, sizeof(ids), "vid_%04x&pid_%04x", device.vendorId, device.productId);
    // Example: serial "has space" fails the check, so bus 3 port {1} gives "loc_3-1".
    const std::string instance = IsPlainSerial(device.serial) ? device.serial : Location(device);
    return std::string(kPrefix) + ids + "#" + instance + "#" + Lower(guid);
}

std::optional<UsbDeviceInfo> WinusbPath::Parse(const std::string &path) {
    // 17 is the length of "vid_vvvv&pid_pppp"; the prefix is compared in any case, and the IDs are
    // lower-cased so the hex may be either case.
    if (path.size() < kPrefixLength + 17 || Lower(path.substr(0, kPrefixLength)) != kPrefix) {
        return std::nullopt;
    }
    const std::string ids = Lower(path.substr(kPrefixLength, 17));
    UsbDeviceInfo info;
    if (ids.compare(0, 4, "vid_") != 0 || ids.compare(8, 5, "&pid_") != 0 ||
        !ParseHex4(ids, 4, &info.vendorId) || !ParseHex4(ids, 13, &info.productId)) {
        return std::nullopt;
    }
    // The instance runs from the '#' after the IDs to the next '#'; what follows it (the guid) is
    // not checked.
    const size_t instanceStart = kPrefixLength + 17;
    if (instanceStart >= path.size() || path[instanceStart] != '#') {
        return std::nullopt;
    }
    const size_t instanceEnd = path.find('#', instanceStart + 1);
    if (instanceEnd == std::string::npos) {
        return std::nullopt;
    }
    const std::string instance = path.substr(instanceStart + 1, instanceEnd - instanceStart - 1);
    // The "loc_" tag is matched case-sensitively, as Compose writes it.
    if (instance.rfind(kLocationTag, 0) == 0) {
        if (!ParseLocation(instance.substr(kLocationTagLength), &info)) {
            return std::nullopt;
        }
    } else if (IsPlainSerial(instance)) {
        info.serial = instance;
    } else {
        return std::nullopt;
    }
    return info;
}

bool WinusbPath::Matches(const UsbDeviceInfo &wanted, const UsbDeviceInfo &device) {
    if (wanted.vendorId != device.vendorId || wanted.productId != device.productId) {
        return false;
    }
    // A serial path matches only a device whose plain serial is equal.
    if (!wanted.serial.empty()) {
        return IsPlainSerial(device.serial) && wanted.serial == device.serial;
    }
    // A location path matches only a device without a plain serial, since Compose would have named
    // any other device by its serial.
    return !IsPlainSerial(device.serial) && wanted.bus == device.bus && wanted.portPath == device.portPath;
}

} // namespace vrdn::platform
