#include "sorvind/UpdaterTrace.h"

#include <cstdarg>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "sorvind/DownloadSettings.h"
#include "sorvind_result.h"
#include "vrdn/platform/clock.h"
#include "vrdn/platform/debug.h"

namespace sorvind {

namespace {

constexpr mode_t kLogFileMode = 0644;

FILE *&LogFile() {
    static FILE *file = nullptr;
    return file;
}

} // namespace

void UpdaterTrace(uint32_t level, const char *format, ...) {
    if (level > Settings().traceLevel) {
        return;
    }
    char line[kMaxTraceLength + 1];
    va_list arguments;
    va_start(arguments, format);
    std::vsnprintf(line, sizeof line, format, arguments);
    va_end(arguments);
    if (FILE *file = LogFile()) {
        std::fputs(line, file);
        std::fflush(file);
    }
    vrdn::platform::DebugOutput(line);
}

std::string RunLogFileName(int64_t seconds) {
    const struct tm local = vrdn::platform::LocalTime(seconds);
    char name[64];
    std::snprintf(name, sizeof name, "vrdnUSBDl_%d_%d_%d_%d_%d.txt", local.tm_mon + 1, local.tm_mday,
                  local.tm_hour, local.tm_min, local.tm_sec);
    return name;
}

int OpenRunLogFile() {
    const std::string name = RunLogFileName(vrdn::platform::Now().seconds);
    // A planted link must not redirect the write, nor a FIFO of that name
    // block the open (or take the log): regular files only.
    int fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC,
                    kLogFileMode);
    struct stat status {};
    if (fd >= 0 && (::fstat(fd, &status) != 0 || !S_ISREG(status.st_mode))) {
        ::close(fd);
        fd = -1;
    }
    if (fd >= 0) {
        ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    }
    FILE *file = fd >= 0 ? fdopen(fd, "w") : nullptr;
    if (file == nullptr) {
        if (fd >= 0) {
            ::close(fd);
        }
        std::printf("\nFatal Error, failed to open the file (%s) for logging.\n", name.c_str());
        return TOOL_RESULT_FILE_OPEN_ERROR;
    }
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
