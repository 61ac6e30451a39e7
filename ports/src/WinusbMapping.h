#pragma once
// The WinUSB mapping: the numbers that stand for WinUSB device paths as their
// port numbers, kept across runs in the file "USBMapping". Guarded by the
// port-manager lock.

#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "LogLine.h"

namespace halvex::detail {

class WinusbMapping {
public:
    WinusbMapping(std::mutex &lock, LoggerSlot &logger) : m_lock(lock), m_logger(logger) {}

    // The number of a device path, a new one for a device not seen yet; 0
    // for a text that is no device path.
    unsigned NumberOf(const char *path);
    // Reads the file into the list (an empty file is created when missing).
    bool Load();
    // Replaces the file by the list and empties the list.
    bool Save();
    // The path of a number; the caller holds the lock.
    std::optional<std::string> PathOf(int number) const;

private:
    struct Record {
        int number = 0;
        std::string path;
    };
    static bool ParseLine(const char *line, Record *record);
    bool CreateEmpty(const std::string &file) const;

    std::mutex &m_lock;
    LoggerSlot &m_logger;
    std::vector<Record> m_records;
};

} // namespace halvex::detail
