/*
 * Runs the same enumeration as SerialDeviceList but as PortManager's static members, with the list
 * in a function-local static guarded by the library's serialCountLock. EnumerateSerialDevices
 * lists the COM namespace unlocked. It then takes the lock and calls CountSerialDevices, which
 * replaces the stored list with the entries whose descriptions are new. The lookups and
 * GetSerialDeviceList read the same list under that lock, and GetSerialDeviceList enumerates
 * afresh before copying.
 */
#include <array>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <dirent.h>

#include "LibraryState.h"
#include "PortRegistry.h"
#include "halvex/PortManager.h"
#include "ostrel/ILogger.h"
#include "vrdn/platform/com_namespace.h"

using halvex::detail::Library;
using halvex::detail::LogLine;

namespace {

constexpr const char *kSource = "PortManager";
constexpr const char *kEnumerationSource = "Enumeration";

struct SerialList {
    // Only the first count entries are live; slots past it keep whatever an earlier, longer list
    // left there.
    std::array<Port::DevInfo, PortManager::kMaxDevices> entries{};
    int count = 0;
};

SerialList &Serial() {
    // Constructed on first call; every function in this file shares this one list.
    static SerialList list;
    return list;
}

// The listed entry of a COM number; null when it is not listed.
Port::DevInfo *EntryOf(int number) {
    // Reads the list without locking; callers hold serialCountLock.
    SerialList &list = Serial();
    for (int i = 0; i < list.count; ++i) {
        if (list.entries[static_cast<size_t>(i)].number == number) {
            return &list.entries[static_cast<size_t>(i)];
        }
    }
    return nullptr;
}

void SetText(char (&field)[Port::DevInfo::kDescriptionSize], const char *text) {
    // snprintf truncates to the field size and always NUL-terminates.
    std::snprintf(field, sizeof(field), "%s", text);
}

// True when the COM folder exists but cannot be read: the device list
// cannot be had. A missing folder only means no ports.
bool FolderUnreadable() {
    const std::string folder = vrdn::platform::ComNamespace::Directory();
    DIR *dir = opendir(folder.c_str());
    if (dir) {
        closedir(dir);
        return false;
    }
    // A missing folder or non-directory path means no ports; any other opendir error means the
    // list cannot be read.
    return errno != ENOENT && errno != ENOTDIR;
}

} // namespace

int PortManager::EnumerateSerialDevices() {
    // Read once from the library state, so one enumeration logs to a single logger.
    ILogger *logger = Library().logger;
    if (FolderUnreadable()) {
        LogLine(logger, Severity::Fatal, kSource,
                "[PortNA]PortManager->Failed to enumerate the Serial Port devices");
        return -1;
    }
    // Listing never opens a device: opening a tty raises its modem lines.
    const auto present = vrdn::platform::ComNamespace::List();
    std::array<Port::DevInfo, kMaxDevices> raw{};
    int n = 0;
    for (const auto &entry : present) {
        // Devices past kMaxDevices are dropped.
        if (n >= kMaxDevices) {
            break;
        }
        Port::DevInfo &info = raw[static_cast<size_t>(n++)];
        info.number = entry.number;
        std::snprintf(info.description, sizeof(info.description), "%s - %s",
                      vrdn::platform::ComNamespace::NameOf(entry.number).c_str(), entry.description.c_str());
        LogLine(logger, Severity::Verbose, kEnumerationSource, "[Port%d]Enumerate->**Detect port: %s",
                info.number, info.description);
    }
    // The lock covers only the rebuild, not the platform listing above.
    std::lock_guard lock(Library().serialCountLock);
    return CountSerialDevices(raw.data(), n);
}

// Caller must hold serialCountLock. The first of any entries sharing a description is kept, in
// input order: raw {3 "A"}, {4 "A"}, {5 "B"} stores 3 and 5 and returns 2.
int PortManager::CountSerialDevices(Port::DevInfo *raw, int n) {
    SerialList &list = Serial();
    list.count = 0;
    for (int i = 0; i < n && list.count < kMaxDevices; ++i) {
        bool seen = false;
        for (int j = 0; j < list.count && !seen; ++j) {
            seen = std::strcmp(list.entries[static_cast<size_t>(j)].description, raw[i].description) == 0;
        }
        if (!seen) {
            Port::DevInfo &entry = list.entries[static_cast<size_t>(list.count++)];
            // The slot is reset first, so no field from the previous list survives.
            entry = Port::DevInfo{};
            entry.number = raw[i].number;
            SetText(entry.description, raw[i].description);
        }
    }
    // The port tag uses the last raw entry's number, or 0 when there were none.
    LogLine(Library().logger, Severity::Verbose, kSource, "[Port%d]PortManager->CountSerialDevices = %d",
            n > 0 ? raw[n - 1].number : 0, list.count);
    return list.count;
}

bool PortManager::IsPortAlive(int number) {
    std::lock_guard lock(Library().serialCountLock);
    return EntryOf(number) != nullptr;
}

// The pointer refers into the static list and is used after the lock is released; the next
// enumeration can overwrite it.
char *PortManager::GetSerialPortFriendlyName(int number) {
    std::lock_guard lock(Library().serialCountLock);
    Port::DevInfo *entry = EntryOf(number);
    return entry ? entry->description : nullptr;
}

// -1 from the enumeration returns false. Zero devices returns true and sets *count to 0 when count
// is given, even if out is null. Otherwise capacity must be at least n and both pointers non-null:
// 3 devices with capacity 2 return false with nothing copied.
bool PortManager::GetSerialDeviceList(Port::DevInfo *out, int capacity, int *count) {
    ILogger *logger = Library().logger;
    const int n = EnumerateSerialDevices();
    if (n < 0) {
        LogLine(logger, Severity::Error, kSource, "[PortNA]PortManager->Error detecting serial devices");
        return false;
    }
    if (n == 0) {
        LogLine(logger, Severity::Verbose, kSource, "[PortNA]PortManager->No serial devices found");
        if (count) {
            *count = 0;
        }
        return true;
    }
    if (capacity < n || !out || !count) {
        LogLine(logger, Severity::Error, kSource,
                "[PortNA]PortManager->Error - buffer size too small for number of serial devices");
        return false;
    }
    LogLine(logger, Severity::Verbose, kSource, "[PortNA]PortManager->here are %d serial devices:", n);
    // The copy and *count use the list as held under the lock.
    std::lock_guard lock(Library().serialCountLock);
    const SerialList &list = Serial();
    for (int i = 0; i < list.count; ++i) {
        out[i] = list.entries[static_cast<size_t>(i)];
        LogLine(logger, Severity::Verbose, kSource, "[PortNA]PortManager->%d: %s", i, out[i].description);
    }
    *count = list.count;
    return true;
}

namespace halvex::detail {

// Copied under the lock, so the string outlives later enumerations.
std::optional<std::string> FriendlyNameCopy(int number) {
    std::lock_guard lock(Library().serialCountLock);
    const Port::DevInfo *entry = EntryOf(number);
    return entry ? std::optional<std::string>(entry->description) : std::nullopt;
}

} // namespace halvex::detail
