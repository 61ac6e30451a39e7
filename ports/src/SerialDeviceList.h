#pragma once
// The serial devices present: rebuilt by every enumeration, no two entries
// with the same description. Guarded by its own lock (the serial-count lock).

#include <array>
#include <mutex>
#include <optional>
#include <string>

#include "LogLine.h"
#include "halvex/Port.h"
#include "halvex/PortManager.h"

namespace halvex::detail {

class SerialDeviceList {
public:
    explicit SerialDeviceList(LoggerSlot &logger) : m_logger(logger) {}

    // Walks the COM namespace and rebuilds the list: its count, or -1 when
    // the device list cannot be had.
    int Enumerate();
    // Takes the raw entries whose description is not listed yet: the count.
    int Rebuild(const Port::DevInfo *raw, int n);
    bool IsAlive(int number);
    // The listed description; valid until the next enumeration.
    char *FriendlyName(int number);
    std::optional<std::string> FriendlyNameCopy(int number);
    // A fresh enumeration copied out, as the exported list call reports it.
    bool CopyOut(Port::DevInfo *out, int capacity, int *count);

private:
    Port::DevInfo *EntryOf(int number);

    LoggerSlot &m_logger;
    std::mutex m_lock;
    std::array<Port::DevInfo, PortManager::kMaxDevices> m_entries{};
    int m_count = 0;
};

} // namespace halvex::detail
