#include "LibraryLog.h"

#include <cstdarg>
#include <cstdio>

#include "ManagerState.h"
#include "ostrel/ILogger.h"

namespace kestrant {

namespace {
constexpr size_t kMaxMessage = 8192;

void LogV(ILogger *logger, int severity, const char *sourceFile, int line, const std::string &prefix,
          const char *format, va_list arguments) {
    if (!logger) {
        return;
    }
    char message[kMaxMessage];
    std::vsnprintf(message, sizeof message, format, arguments);
    logger->Log(LogHandlerKind::All, severity, sourceFile, line, 0, false, "%s%s", prefix.c_str(), message);
}
} // namespace

std::string PortPrefix(unsigned port, const char *component) {
    char prefix[64];
    std::snprintf(prefix, sizeof prefix, "[Port%u]%s->", port, component);
    return prefix;
}

std::string NoPortPrefix(const char *component) { return std::string("[PortNA]") + component + "->"; }

void LogTo(ILogger *logger, int severity, const char *sourceFile, int line, const std::string &prefix,
           const char *format, ...) {
    va_list arguments;
    va_start(arguments, format);
    LogV(logger, severity, sourceFile, line, prefix, format, arguments);
    va_end(arguments);
}

void LibraryLog(int severity, const char *format, ...) {
    va_list arguments;
    va_start(arguments, format);
    LogV(ManagerLogger(), severity, "Kestrant", 0, "[PortNA]Kestrant->", format, arguments);
    va_end(arguments);
}

} // namespace kestrant
