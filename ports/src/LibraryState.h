#pragma once
// State of the whole library: its logger and its three locks, taken in the
// order device manager -> port manager -> serial count.

#include <atomic>
#include <cstdarg>
#include <mutex>

class ILogger;

namespace halvex::detail {

struct LibraryState {
    std::mutex portManagerLock;
    std::mutex serialCountLock;
    std::recursive_mutex deviceManagerLock;
    // Replaced by every GetPort and by the creation of the device manager.
    std::atomic<ILogger *> logger{nullptr};
};

LibraryState &Library();

// Logs "prefix + message" through logger with mask 15; nothing without a
// logger. The message is passed as data, never as a format.
void LogLine(ILogger *logger, int severity, const char *source, const char *format, ...)
    __attribute__((format(printf, 4, 5)));
void LogLineV(ILogger *logger, int severity, const char *source, const char *format, va_list args);

// The ini level rule of the ports: a decimal value, else 0.
int ReadLevel(const char *section, const char *key);

} // namespace halvex::detail
