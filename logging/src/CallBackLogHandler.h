#pragma once

#include "LogHandler.h"
#include "ostrel/LogTypes.h"

// Hands each record's text to a function of the caller.
class CallBackLogHandler final : public LogHandler {
public:
    // Throws LoggingException "Log callback function is NULL".
    CallBackLogHandler(LogCallback callback, int minimum, bool xml, void *userData);

    // An exception escaping the callback makes it false.
    bool Publish(LogRecord *record) override;

private:
    LogCallback callback_;
    void *userData_;
};
