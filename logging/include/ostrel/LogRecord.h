#pragma once

#include "ostrel/Export.h"

// One record on its way to a logger's handlers. Records live on the stack of
// the code that publishes them and are destroyed there by their own type.
class OSTREL_API LogRecord {
public:
    // Builds the plain (xml false) or XML text. On entry *size is the
    // capacity of out; it becomes the text's length. The text and its NUL are
    // copied only when they fit: 0 then, else -1 and out stays untouched.
    virtual int Format(bool xml, char *out, int *size) = 0;
    virtual int GetSeverity() = 0;
    // A forced record passes every handler's severity filter.
    virtual bool IsForced() = 0;

protected:
    LogRecord() = default;
    LogRecord(const LogRecord &) = default;
    LogRecord &operator=(const LogRecord &) = default;
    ~LogRecord() = default;
};
