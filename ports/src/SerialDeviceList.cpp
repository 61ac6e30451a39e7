/*
 * Builds the list of serial devices present from the platform's COM namespace and answers lookups
 * against it by COM number. Enumerate lists the namespace without the lock and formats up to
 * kMaxDevices raw entries. Rebuild then replaces the stored entries under m_lock, dropping any
 * whose description repeats an earlier one. IsAlive, FriendlyName and FriendlyNameCopy read the
 * stored list under the same lock, and CopyOut enumerates afresh before copying into a caller's
 * buffer.
 */
#include "SerialDeviceList.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <dirent.h>

#include "DeviceListCopy.h"
#include "ostrel/ILogger.h"
#include "vrdn/platform/com_namespace.h"

namespace halvex::detail {

namespace {

constexpr const char *kSource = "PortManager";
constexpr const char *kEnumerationSource = "Enumeration";

constexpr DeviceListCopy::Texts kTexts{
    "[PortNA]PortManager->",           "Error detecting serial devices",
    "No serial devices found",         "Error - buffer size too small for number of serial devices",
    {"here are ", " serial devices:"}, Severity::Verbose,
};

// True when the COM folder exists but cannot be read: the device list
// cannot be had. A missing folder only means no ports.
bool FolderUnreadable() {
    const std::string folder = vrdn::platform::ComNamespace::Directory();
    DIR *dir = opendir(folder.c_str());
    if (dir) {
        closedir(dir);
        return false;
    }
    // opendir sets errno on failure; only a missing folder or a non-directory path counts as an
    // empty list, and any other error counts as unreadable.
    return errno != ENOENT && errno != ENOTDIR;
}

} // namespace

int SerialDeviceList::Enumerate() {
    // Read once from the shared slot, so one enumeration logs to a single logger.
    ILogger *logger = m_logger;
    if (FolderUnreadable()) {
        LogLine(logger, Severity::Fatal, kSource,
                "[PortNA]PortManager->Failed to enumerate the Serial Port devices");
        return -1;
    }
    // Listing never opens a device: opening a tty raises its modem lines.
    const auto present = vrdn::platform::ComNamespace::List();
    std::array<Port::DevInfo, PortManager::kMaxDevices> raw{};
    int n = 0;
    for (const auto &entry : present) {
        // Devices beyond kMaxDevices are dropped without a log line.
        if (n >= PortManager::kMaxDevices) {
            break;
        }
        Port::DevInfo &info = raw[static_cast<size_t>(n++)];
        info.number = entry.number;
        // snprintf cuts the "name - description" text to the field size and keeps it
        // NUL-terminated.
        std::snprintf(info.description, sizeof(info.description), "%s - %s",
                      vrdn::platform::ComNamespace::NameOf(entry.number).c_str(), entry.description.c_str());
        LogLine(logger, Severity::Verbose, kEnumerationSource, "[Port%d]Enumerate->**Detect port: %s",
                info.number, info.description);
    }
    return Rebuild(raw.data(), n);
}

// Stores only entries whose description differs from every entry kept so far, in input order, so
// the first of a set of duplicates wins. For example, raw {3 "A"}, {4 "A"}, {5 "B"} keeps 3 and 5
// and returns 2.
int SerialDeviceList::Rebuild(const Port::DevInfo *raw, int n) {
    std::lock_guard lock(m_lock);
    m_count = 0;
    for (int i = 0; i < n && m_count < PortManager::kMaxDevices; ++i) {
        const auto listed = m_entries.begin() + m_count;
        const bool seen = std::any_of(m_entries.begin(), listed, [&](const Port::DevInfo &entry) {
            return std::strcmp(entry.description, raw[i].description) == 0;
        });
        if (!seen) {
            *listed = Port::DevInfo{};
            listed->number = raw[i].number;
            std::snprintf(listed->description, sizeof(listed->description), "%s", raw[i].description);
            ++m_count;
        }
    }
    // The port tag uses the number of the last raw entry, or 0 when there were none.
    LogLine(m_logger, Severity::Verbose, kSource, "[Port%d]PortManager->CountSerialDevices = %d",
            n > 0 ? raw[n - 1].number : 0, m_count);
    return m_count;
}

// Searches only the first m_count entries; callers hold m_lock.
Port::DevInfo *SerialDeviceList::EntryOf(int number) {
    const auto end = m_entries.begin() + m_count;
    const auto found = std::find_if(m_entries.begin(), end,
                                    [number](const Port::DevInfo &entry) { return entry.number == number; });
    return found == end ? nullptr : &*found;
}

bool SerialDeviceList::IsAlive(int number) {
    std::lock_guard lock(m_lock);
    return EntryOf(number) != nullptr;
}

char *SerialDeviceList::FriendlyName(int number) {
    std::lock_guard lock(m_lock);
    Port::DevInfo *entry = EntryOf(number);
    // The pointer refers into m_entries and is used after the lock is released; a later Rebuild
    // can overwrite the text it points to.
    return entry ? entry->description : nullptr;
}

std::optional<std::string> SerialDeviceList::FriendlyNameCopy(int number) {
    std::lock_guard lock(m_lock);
    const Port::DevInfo *entry = EntryOf(number);
    // Copied while locked, so the string stays valid across later enumerations.
    return entry ? std::optional<std::string>(entry->description) : std::nullopt;
}

bool SerialDeviceList::CopyOut(Port::DevInfo *out, int capacity, int *count) {
    // DeviceListCopy::Run gets this enumeration's count and a copier that takes the lock and
    // copies at most room entries of the current list.
    const int found = Enumerate();
    return DeviceListCopy::Run(kTexts, m_logger, found, out, capacity, count,
                               [this](Port::DevInfo *to, int room) {
                                   std::lock_guard lock(m_lock);
                                   const int copied = std::min(m_count, room);
                                   std::copy_n(m_entries.begin(), copied, to);
                                   return copied;
                               });
}

} // namespace halvex::detail
