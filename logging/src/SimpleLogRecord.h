#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "TextSink.h"
#include "ostrel/LogRecord.h"

// The record of one logging call. It lives only for that call, so it keeps
// views of the caller's texts and owns a copy only when clean-up changed the
// message.
class SimpleLogRecord final : public LogRecord {
public:
    static constexpr size_t kMaxMessage = 8192;

    // Throws LoggingException for a null message or one over kMaxMessage.
    SimpleLogRecord(const char *message, int severity, int sequence, const char *file, int line,
                    unsigned detail, bool forced, int depth);
    SimpleLogRecord(const SimpleLogRecord &) = delete;
    SimpleLogRecord &operator=(const SimpleLogRecord &) = delete;
    ~SimpleLogRecord() = default;

    // Detailed forms over 8448 characters throw "Log message too long".
    int Format(bool xml, char *out, int *size) override;
    int GetSeverity() override { return severity_; }
    bool IsForced() override { return forced_; }

private:
    void BuildShort(TextSink &sink, bool xml, std::string_view severityName) const;
    void BuildDetailed(TextSink &sink, bool xml, std::string_view severityName, std::string_view time) const;

    int severity_;
    std::string cleaned_;
    std::string_view message_;
    int64_t seconds_;
    uint16_t milliseconds_;
    int sequence_;
    std::string_view file_;
    int line_;
    unsigned threadId_;
    unsigned processId_;
    unsigned detail_;
    bool forced_;
    int depth_;
};
