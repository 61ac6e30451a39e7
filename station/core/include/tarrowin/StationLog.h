#pragma once
// The station's log lines: handler mask 15, detail 0, not forced, source
// "TarrowinDlg". Skipped while there is no logger.

#include "ostrel/ILogger.h"
#include "ostrel/LogTypes.h"

namespace tarrowin {

void StationLog(ILogger *logger, int severity, int line, const char *format, ...)
    __attribute__((format(printf, 4, 5)));

} // namespace tarrowin
