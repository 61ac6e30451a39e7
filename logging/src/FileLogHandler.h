#pragma once

#include <atomic>
#include <mutex>
#include <string>

#include "LogHandler.h"

// Writes each record as one line block to a file (or stderr), each prefixed
// with the local time "HH.MM.SS:". The file opens at the first record that
// passes the filter; O_APPEND keeps concurrent one-write records whole.
class FileLogHandler final : public LogHandler {
public:
    static constexpr size_t kPrefixLength = 9;

    // Throws LoggingException "Log file name is NULL" without a name and
    // without stderr.
    FileLogHandler(bool xml, int minimum, const char *fileName, bool useStderr, bool append);
    ~FileLogHandler() override;

    bool Publish(LogRecord *record) override;

private:
    // The descriptor, opening the file on first use; -1 when that fails.
    int Descriptor();

    std::string fileName_;
    bool useStderr_;
    bool append_;
    std::atomic<int> fd_;
    std::mutex openMutex_; // held only while the file is not yet open
};
