#pragma once

#include "ostrel/Export.h"

// Root of the system's exceptions: a message of at most 128 characters and a
// code (-1 when none). Thrown by value, caught by reference.
class OSTREL_API BaseException {
public:
    static constexpr int kMaxMessage = 128;
    static constexpr int kNoCode = -1;

    // A longer message throws BaseException("Exception error message too
    // long") in place of this one.
    explicit BaseException(const char *message);
    BaseException(const char *message, int code);
    BaseException(const BaseException &other);
    BaseException &operator=(const BaseException &other);
    virtual ~BaseException();

    virtual const char *GetErrorMessage() const;
    int GetErrorCode() const;

private:
    void Assign(const char *message, int code);

    char message_[kMaxMessage + 1] = {};
    int code_ = kNoCode;
};
