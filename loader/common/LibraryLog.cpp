/*
 * Writes log records for the library: each record is built in one stack buffer, prefix first and
 * then the formatted text, and is handed to the logger. LogTo is the variadic front of LogToV. The
 * two prefix builders make the tags callers put in front.
 */
#include "LibraryLog.h"

#include <cstdarg>
#include <cstdio>

#include "ostrel/ILogger.h"

namespace kestrant {

namespace {
// Characters of one record's message, the terminating zero not counted.
constexpr size_t kLogLimit = 8191;
} // namespace

void LogToV(ILogger *logger, int severity, const char *sourceFile, int line, const std::string &prefix,
            const char *format, va_list arguments) {
    if (!logger) {
        return;
    }
    char text[kLogLimit + 1];
    const size_t kept = prefix.copy(text, kLogLimit);
    // If the prefix already fills 8191 characters, kept is 8191 and one byte is left, so vsnprintf
    // writes only the terminator. A longer text is cut, never overrun.
    std::vsnprintf(text + kept, sizeof text - kept, format, arguments);
    // Passing the built text through "%s" keeps a '%' in a message from being read again as a
    // format.
    logger->Log(LogHandlerKind::All, severity, sourceFile, line, 0, false, "%s", text);
}

std::string PortPrefix(unsigned port, const char *component) {
    char prefix[64];
    // A component name too long for the 64-byte buffer is cut by snprintf.
    std::snprintf(prefix, sizeof prefix, "[Port%u]%s->", port, component);
    return prefix;
}

std::string NoPortPrefix(const char *component) { return std::string("[PortNA]") + component + "->"; }

void LogTo(ILogger *logger, int severity, const char *sourceFile, int line, const std::string &prefix,
           const char *format, ...) {
    va_list arguments;
    va_start(arguments, format);
    LogToV(logger, severity, sourceFile, line, prefix, format, arguments);
    va_end(arguments);
}

} // namespace kestrant
