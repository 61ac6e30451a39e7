/*
 * Forwards every operation to BaseException, so its length check and the throw it makes apply
 * unchanged.
 */
#include "ostrel/LoggingException.h"

LoggingException::LoggingException(const char *message) : BaseException(message) {}

LoggingException::LoggingException(const char *message, int code) : BaseException(message, code) {}

LoggingException::LoggingException(const LoggingException &other) = default;

LoggingException &LoggingException::operator=(const LoggingException &other) {
    // Delegating also keeps BaseException's self-assignment check.
    BaseException::operator=(other);
    return *this;
}

LoggingException::~LoggingException() = default;
