/*
 * Writes filtered records to a file or to stderr. Publish filters first, gets the descriptor (the
 * file opens lazily under a double-checked lock), formats the text after a reserved nine-byte gap,
 * fills that gap with the local time, and sends the whole block in one WriteAll call.
 */
#include "FileLogHandler.h"

#include <ctime>
#include <fcntl.h>
#include <unistd.h>

#include "ostrel/LogTypes.h"
#include "ostrel/LoggingException.h"
#include "vrdn/platform/clock.h"
#include "vrdn/platform/file.h"

namespace {

constexpr int kNotOpen = -1;
constexpr mode_t kCreateMode = 0666;

void PutTwoDigits(char *out, int value) {
    out[0] = static_cast<char>('0' + (value / 10) % 10);
    out[1] = static_cast<char>('0' + value % 10);
}

// "HH.MM.SS:" of the local time now. The conversion is cached per thread for
// the current second: local time only changes on whole seconds.
void WritePrefix(char *out) {
    // INT64_MIN never equals a real second, so the first call on each thread fills the cache.
    thread_local int64_t cachedSecond = INT64_MIN;
    thread_local char cached[FileLogHandler::kPrefixLength];
    const int64_t second = vrdn::platform::Now().seconds;
    if (second != cachedSecond) {
        struct tm local = vrdn::platform::LocalTime(second);
        PutTwoDigits(cached, local.tm_hour);
        cached[2] = '.';
        PutTwoDigits(cached + 3, local.tm_min);
        cached[5] = '.';
        PutTwoDigits(cached + 6, local.tm_sec);
        cached[8] = ':';
        cachedSecond = second;
    }
    for (size_t i = 0; i < FileLogHandler::kPrefixLength; ++i) {
        out[i] = cached[i];
    }
}

} // namespace

FileLogHandler::FileLogHandler(bool xml, int minimum, const char *fileName, bool useStderr, bool append)
    : LogHandler(LogHandlerKind::File, xml, minimum), useStderr_(useStderr), append_(append),
      fd_(useStderr ? STDERR_FILENO : kNotOpen) {
    if (fileName == nullptr && !useStderr) {
        throw LoggingException("Log file name is NULL");
    }
    if (fileName != nullptr) {
        fileName_ = fileName;
    }
}

FileLogHandler::~FileLogHandler() {
    // stderr is never closed, and a file that never opened is still -1.
    int fd = fd_.load(std::memory_order_acquire);
    if (!useStderr_ && fd != kNotOpen) {
        ::close(fd);
    }
}

int FileLogHandler::Descriptor() {
    int fd = fd_.load(std::memory_order_acquire);
    if (fd != kNotOpen) {
        return fd;
    }
    std::lock_guard<std::mutex> lock(openMutex_);
    // Checked again under the lock: another thread may have opened the file while this one waited,
    // and a second open would leak a descriptor and, without append, truncate what was already
    // written.
    fd = fd_.load(std::memory_order_relaxed);
    if (fd == kNotOpen) {
        int flags = O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC | (append_ ? 0 : O_TRUNC);
        fd = ::open(fileName_.c_str(), flags, kCreateMode);
        // A failed open stores nothing, so the next record that passes tries to open again.
        if (fd >= 0) {
            fd_.store(fd, std::memory_order_release);
        }
    }
    return fd;
}

bool FileLogHandler::Publish(LogRecord *record) {
    if (!Passes(record)) {
        return true;
    }
    const int fd = Descriptor();
    if (fd < 0) {
        return false;
    }
    char buffer[kPrefixLength + kBufferSize];
    size_t length = 0;
    // The text starts kPrefixLength bytes in, so the prefix can be written in front of it without
    // moving anything.
    if (!FormatInto(record, buffer + kPrefixLength, &length)) {
        return false;
    }
    WritePrefix(buffer);
    return vrdn::platform::WriteAll(fd, buffer, kPrefixLength + length);
}
