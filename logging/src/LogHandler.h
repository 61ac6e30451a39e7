#pragma once

#include <cstddef>

#include "RecordText.h"
#include "ostrel/LogRecord.h"

// One output of a logger. Handlers are made by AddHandler and die with their
// logger; Publish runs on whichever thread logs.
class LogHandler {
public:
    // Room for a record's text and its NUL; a longer text is not delivered.
    static constexpr size_t kBufferSize = ostrel::kMaxRecordText;

    virtual ~LogHandler() = default;
    LogHandler(const LogHandler &) = delete;
    LogHandler &operator=(const LogHandler &) = delete;

    // False when the record passed the filter but could not be delivered.
    virtual bool Publish(LogRecord *record) = 0;

    unsigned Kind() const { return kind_; }
    int Minimum() const { return minimum_; }
    bool Xml() const { return xml_; }

protected:
    LogHandler(unsigned kind, bool xml, int minimum) : minimum_(minimum), kind_(kind), xml_(xml) {}

    // Minimum 0 lets forced records through only.
    bool Passes(LogRecord *record) const;
    // The record's text in the handler's form, into out (kBufferSize bytes);
    // false when it does not fit. "Log message too long" passes through.
    bool FormatInto(LogRecord *record, char *out, size_t *length) const;

private:
    int minimum_;
    unsigned kind_;
    bool xml_;
};
