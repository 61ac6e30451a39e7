/*
 * Formats log lines into a fixed 8192-byte buffer and hands the finished text to the logger as the
 * argument of "%s", so percent signs in a message are never read as format directives.
 * LogPortLineV adds the "[Port<n>]source->" prefix through LogLine, and ReadLevel turns an ini
 * value into a level.
 */
#include "LogLine.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "brinmor/InitUtil.h"
#include "brinmor/StringUtil.h"
#include "ostrel/ILogger.h"

namespace halvex::detail {

namespace {
constexpr size_t kLineSize = 8192;
constexpr unsigned kLevelSize = 8;
} // namespace

void LogLineV(ILogger *logger, int severity, const char *source, const char *format, va_list args) {
    if (!logger) {
        return;
    }
    char line[kLineSize];
    // Longer lines are cut to 8191 characters.
    std::vsnprintf(line, sizeof(line), format, args);
    logger->Log(LogHandlerKind::All, severity, source, 0, 0, false, "%s", line);
}

void LogLine(ILogger *logger, int severity, const char *source, const char *format, ...) {
    va_list args;
    va_start(args, format);
    LogLineV(logger, severity, source, format, args);
    va_end(args);
}

void LogPortLineV(ILogger *logger, int severity, const char *source, int number, size_t limit,
                  const char *format, va_list args) {
    if (!logger) {
        return;
    }
    char message[kLineSize];
    // limit + 1 leaves room for the NUL, so limit characters are kept; the buffer size still caps
    // it.
    std::vsnprintf(message, std::min(limit + 1, sizeof(message)), format, args);
    LogLine(logger, severity, source, "[Port%d]%s->%s", number, source, message);
}

int ReadLevel(const char *section, const char *key) {
    char value[kLevelSize] = {};
    // A missing key, a failed read or a non-decimal value all give level 0.
    if (!InitUtil::GetInitValue(section, key, value, kLevelSize) || !StringUtil::IsDecimal(value)) {
        return 0;
    }
    return std::atoi(value);
}

} // namespace halvex::detail
