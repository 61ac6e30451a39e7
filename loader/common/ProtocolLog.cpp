/*
 * Keeps one loader's logger, source name and port prefix, all made once, and forwards each line to
 * LogToV.
 */
#include "ProtocolLog.h"

#include <cstdarg>

namespace kestrant {

ProtocolLog::ProtocolLog(ILogger *logger, const char *source, unsigned port, const char *component)
    : logger_(logger), source_(source), prefix_(PortPrefix(port, component)) {}

void ProtocolLog::Write(int severity, int line, const char *format, ...) const {
    // A default-made log returns before its argument list is opened.
    if (!logger_)
        return;
    va_list arguments;
    va_start(arguments, format);
    LogToV(logger_, severity, source_, line, prefix_, format, arguments);
    va_end(arguments);
}

} // namespace kestrant
