/*
 * Formats levelled trace lines and sends each one to the debugger output and, while a per-run log
 * file is open, to that file as well. The log file is one process-wide FILE pointer held in a
 * function-local static. OpenRunLogFile installs it, CloseRunLogFile releases it, and UpdaterTrace
 * reads it on every call. The file's name is built from the local time of the open, to the second.
 */
#include "sorvind/UpdaterTrace.h"

#include <cstdarg>
#include <sys/types.h>

#include "sorvind/DownloadSettings.h"
#include "sorvind_result.h"
#include "vrdn/platform/clock.h"
#include "vrdn/platform/debug.h"
#include "vrdn/platform/file.h"

namespace sorvind {

namespace {

constexpr mode_t kLogFileMode = 0644;

// Returns a reference so callers can both read and reassign the one shared pointer.
FILE *&LogFile() {
    static FILE *file = nullptr;
    return file;
}

} // namespace

void UpdaterTrace(uint32_t level, const char *format, ...) {
    if (level > Settings().traceLevel) {
        return;
    }
    // One byte more than the limit leaves room for the terminator; vsnprintf cuts longer output,
    // so a line keeps at most 511 characters.
    char line[kMaxTraceLength + 1];
    va_list arguments;
    va_start(arguments, format);
    std::vsnprintf(line, sizeof line, format, arguments);
    va_end(arguments);
    if (FILE *file = LogFile()) {
        std::fputs(line, file);
        // Flushing after each line keeps the file complete up to the last trace even if it is
        // never closed.
        std::fflush(file);
    }
    vrdn::platform::DebugOutput(line);
}

std::string RunLogFileName(int64_t seconds) {
    const struct tm local = vrdn::platform::LocalTime(seconds);
    char name[64];
    // Fields are unpadded, and the month is shifted from tm's count that starts at 0; for example,
    // 5 January 03:04:05 gives vrdnUSBDl_1_5_3_4_5.txt.
    std::snprintf(name, sizeof name, "vrdnUSBDl_%d_%d_%d_%d_%d.txt", local.tm_mon + 1, local.tm_mday,
                  local.tm_hour, local.tm_min, local.tm_sec);
    return name;
}

int OpenRunLogFile() {
    const std::string name = RunLogFileName(vrdn::platform::Now().seconds);
    // A planted link must not redirect the write, nor a FIFO of that name
    // block the open (or take the log): regular files only.
    FILE *file = vrdn::platform::CreateRegularFile(name, "w", vrdn::platform::AtLink::Refuse, kLogFileMode);
    if (file == nullptr) {
        std::printf("\nFatal Error, failed to open the file (%s) for logging.\n", name.c_str());
        return TOOL_RESULT_FILE_OPEN_ERROR;
    }
    // The new file is created before the old one is closed, so a failed open leaves any earlier
    // log file in place.
    CloseRunLogFile();
    LogFile() = file;
    return TOOL_RESULT_OK;
}

void CloseRunLogFile() {
    if (FILE *file = LogFile()) {
        std::fclose(file);
        LogFile() = nullptr;
    }
}

bool RunLogFileOpen() { return LogFile() != nullptr; }

} // namespace sorvind
