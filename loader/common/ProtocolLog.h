#pragma once
// The log lines of one loader: its logger, the source file name the lines
// carry and the "[Port%d]<component>->" prefix, made once per loader. A
// default-made log writes nothing.

#include <string>

#include "LibraryLog.h"

class ILogger;

namespace kestrant {

class ProtocolLog {
public:
    ProtocolLog() = default;
    ProtocolLog(ILogger *logger, const char *source, unsigned port, const char *component);

    void Write(int severity, int line, const char *format, ...) const __attribute__((format(printf, 4, 5)));

    ILogger *Logger() const { return logger_; }

private:
    ILogger *logger_ = nullptr;
    const char *source_ = "";
    std::string prefix_;
};

} // namespace kestrant

// A line of the loader's log with the caller's line number.
#define PROTOCOL_LOG(log, severity, ...) (log).Write(kestrant::severity, __LINE__, __VA_ARGS__)
