#pragma once
// The library's way of logging: one line through a logger with mask 15, and
// the ini level rule of the ports.

#include <atomic>
#include <cstdarg>
#include <cstddef>

class ILogger;

namespace halvex::detail {

// The library's logger: replaced by every GetPort and by the creation of the
// device manager, read by every thread that logs for the library.
using LoggerSlot = std::atomic<ILogger *>;

// Logs the formatted line through logger with mask 15; nothing without a
// logger. The line reaches the logger as data, never as a format.
void LogLine(ILogger *logger, int severity, const char *source, const char *format, ...)
    __attribute__((format(printf, 4, 5)));
void LogLineV(ILogger *logger, int severity, const char *source, const char *format, va_list args);
// Logs "[Port<number>]<source>->" and the message, the message cut to limit
// characters: the lines of a port object.
void LogPortLineV(ILogger *logger, int severity, const char *source, int number, size_t limit,
                  const char *format, va_list args);

// A level from the program's ini file: a decimal value, else 0.
int ReadLevel(const char *section, const char *key);

} // namespace halvex::detail
