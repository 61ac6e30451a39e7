#pragma once

#include <cstdint>

#include "ostrel/Export.h"
#include "ostrel/ILogger.h"

// Traces one function: an entry record when built, an exit record when the
// scope ends (exceptions included). Flags 0 make it inert; otherwise 2 adds
// the time, 4 the duration and 8 indents everything logged in between.
class OSTREL_API LogHelper {
public:
    static constexpr unsigned kTime = 2;
    static constexpr unsigned kDuration = 4;
    static constexpr unsigned kIndent = 8;
    static constexpr int kMaxName = 256;

    // Passes on what the logger throws while publishing the entry record.
    LogHelper(const char *functionName, ILogger *logger, unsigned flags);
    // Never throws: a failure to publish the exit record is dropped.
    ~LogHelper() noexcept;
    LogHelper(const LogHelper &) = delete;
    LogHelper &operator=(const LogHelper &other);

private:
    bool Active() const { return flags_ != 0 && logger_ != nullptr; }

    char name_[kMaxName + 1] = {};
    ILogger *logger_ = nullptr;
    uint32_t startTick_ = 0;
    unsigned flags_ = 0;
};
