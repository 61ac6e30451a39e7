/*
 * Turns a search count into the caller's device list: a negative count fails, zero succeeds with
 * an empty list, and otherwise the fill callback copies the entries, which are then logged one per
 * line.
 */
#include "DeviceListCopy.h"

#include "LogLine.h"
#include "ostrel/ILogger.h"

namespace halvex::detail {

namespace {
constexpr const char *kSource = "PortManager";
} // namespace

bool DeviceListCopy::Run(const Texts &texts, ILogger *logger, int found, Port::DevInfo *out, int capacity,
                         int *count, const Fill &fill) {
    if (found < 0) {
        LogLine(logger, Severity::Error, kSource, "%s%s", texts.prefix, texts.failed);
        return false;
    }
    if (found == 0) {
        LogLine(logger, texts.severity, kSource, "%s%s", texts.prefix, texts.none);
        if (count) {
            *count = 0;
        }
        return true;
    }
    // A null list or count, or room for fewer entries than were found, fails before anything is
    // copied.
    if (capacity < found || !out || !count) {
        LogLine(logger, Severity::Error, kSource, "%s%s", texts.prefix, texts.tooSmall);
        return false;
    }
    LogLine(logger, texts.severity, kSource, "%s%s%d%s", texts.prefix, texts.count[0], found, texts.count[1]);
    const int copied = fill(out, capacity);
    for (int i = 0; i < copied; ++i) {
        LogLine(logger, texts.severity, kSource, "%s%d: %s", texts.prefix, i, out[i].description);
    }
    *count = copied;
    return true;
}

} // namespace halvex::detail
