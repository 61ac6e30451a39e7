/*
 * Keeps one process-wide settings object as a function-local static, plus setters for its
 * callback, logging and cancel fields.
 */
#include "sorvind/DownloadSettings.h"

#include <cstdio>

namespace sorvind {

DownloadSettings &Settings() {
    static DownloadSettings settings;
    return settings;
}

TOOL_ExtProgressCb TOOL_SetExtProgressCb(TOOL_ExtProgressCb callback) {
    // Returns the previous callback so a caller can restore it.
    const TOOL_ExtProgressCb previous = Settings().extProgress;
    Settings().extProgress = callback;
    return previous;
}

void SetUpdaterLogging(int32_t logging, uint32_t level) {
    std::printf("\nSetting the logging to %d and lvl = %d\n", logging, static_cast<int>(level));
    Settings().logging = logging;
    Settings().traceLevel = level;
}

// Nothing here clears the flag: it stays set until someone resets Settings().cancel.
void RequestDownloadCancel() { Settings().cancel = 1; }

} // namespace sorvind
