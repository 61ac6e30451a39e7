#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "TextSink.h"
#include "ostrel/LogRecord.h"

// What entry and exit records of function tracing share: a VERBOSE record,
// never forced, whose texts are built on their first Format and kept.
class FunctionRecord : public LogRecord {
public:
    int Format(bool xml, char *out, int *size) override;
    int GetSeverity() override;
    bool IsForced() override { return false; }

protected:
    FunctionRecord(const char *name, int depth, bool timeWanted);
    FunctionRecord(const FunctionRecord &) = delete;
    FunctionRecord &operator=(const FunctionRecord &) = delete;
    ~FunctionRecord() = default;

    virtual void Build(TextSink &sink, bool xml) const = 0;

    // Empty when the time is not wanted.
    std::string_view Time() const { return time_; }
    std::string_view Name() const { return name_; }
    int Depth() const { return depth_; }

private:
    std::string name_;
    int depth_;
    std::string time_;
    std::optional<std::string> texts_[2]; // plain, XML
};

class FunctionEnter final : public FunctionRecord {
public:
    FunctionEnter(const char *name, int depth, bool timeWanted) : FunctionRecord(name, depth, timeWanted) {}
    ~FunctionEnter() = default;

private:
    void Build(TextSink &sink, bool xml) const override;
};

class FunctionExit final : public FunctionRecord {
public:
    // A negative duration is not shown.
    FunctionExit(const char *name, int depth, int durationMs, bool timeWanted)
        : FunctionRecord(name, depth, timeWanted), durationMs_(durationMs) {}
    ~FunctionExit() = default;

private:
    void Build(TextSink &sink, bool xml) const override;

    int durationMs_;
};
