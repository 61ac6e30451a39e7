/*
 * Formats a printf-style message into a 4096-byte buffer, cutting longer ones, and passes it to
 * the logger as "%s" so percent signs in it are not read again. With a null logger it does
 * nothing.
 */
#include "tarrowin/StationLog.h"

#include <cstdarg>
#include <cstdio>

namespace tarrowin {

namespace {
constexpr const char *kSource = "TarrowinDlg";
constexpr size_t kMessageSize = 4096;
} // namespace

void StationLog(ILogger *logger, int severity, int line, const char *format, ...) {
    if (!logger) {
        return;
    }
    char message[kMessageSize];
    va_list arguments;
    va_start(arguments, format);
    std::vsnprintf(message, sizeof message, format, arguments);
    va_end(arguments);
    logger->Log(LogHandlerKind::All, severity, kSource, line, 0, false, "%s", message);
}

} // namespace tarrowin
