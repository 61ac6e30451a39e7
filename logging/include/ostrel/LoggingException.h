/*
 * Declares the exception the logging library throws; it adds no state, so the message limit and
 * code rules are those of BaseException.
 */
#pragma once

#include "ostrel/BaseException.h"
#include "ostrel/Export.h"

// What the logger library throws.
class OSTREL_API LoggingException : public BaseException {
public:
    explicit LoggingException(const char *message);
    LoggingException(const char *message, int code);
    LoggingException(const LoggingException &other);
    LoggingException &operator=(const LoggingException &other);
    ~LoggingException() override;
};
