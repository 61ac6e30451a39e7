/*
 * Turns a severity and a time into the text pieces the record forms print, writing into caller
 * buffers instead of allocating.
 */
#include "RecordText.h"

#include <charconv>
#include <ctime>

#include "vrdn/platform/clock.h"

namespace ostrel {
namespace {
constexpr std::string_view kSeverityNames[] = {"OFF", "VERBOSE", "INFO", "WARNING", "ERROR", "FATAL"};
constexpr int kSeverityCount = 6;
} // namespace

std::string_view SeverityName(int severity, char (&scratch)[16]) {
    if (severity >= 0 && severity < kSeverityCount) {
        return kSeverityNames[severity];
    }
    // Sixteen bytes hold any int, e.g. -2147483648 in 11 characters.
    auto result = std::to_chars(scratch, scratch + sizeof scratch, severity);
    return std::string_view(scratch, static_cast<size_t>(result.ptr - scratch));
}

std::string_view TimeText(int64_t seconds, uint16_t milliseconds, char (&out)[kTimeTextSize]) {
    struct tm local = vrdn::platform::LocalTime(seconds);
    size_t length = std::strftime(out, sizeof out, "%m/%d/%Y %H:%M:%S.", &local);
    // Milliseconds follow the dot unpadded, so 5 ms prints as "…:00.5" and 50 ms as "…:00.50".
    auto result = std::to_chars(out + length, out + sizeof out, static_cast<unsigned>(milliseconds));
    return std::string_view(out, static_cast<size_t>(result.ptr - out));
}

} // namespace ostrel
