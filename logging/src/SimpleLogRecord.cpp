/*
 * Builds one record from a logging call and renders it as short or detailed text, plain or XML.
 * The constructor checks the message and lets the current LineBreakState clean it, with cleaned_
 * as its store. It then stamps the wall time, thread and process. Format measures the chosen form
 * with a counting TextSink, then CopyIfFits writes it only when it fits, so the measured length
 * and the written text come from the same build lambda.
 */
#include "SimpleLogRecord.h"

#include <cstring>
#include <type_traits>

#include "LineBreakState.h"
#include "RecordText.h"
#include "TextSink.h"
#include "ostrel/LogTypes.h"
#include "ostrel/LoggingException.h"
#include "vrdn/platform/clock.h"

using ostrel::kMaxRecordText;

namespace {
constexpr int kFirstAlarmSeverity = Severity::Warning;

std::string_view MessageView(const char *message) {
    if (message == nullptr) {
        throw LoggingException("Log message is NULL");
    }
    // strnlen stops after 8193 bytes, so a huge message is not scanned past that. Exactly 8192
    // passes.
    size_t length = strnlen(message, SimpleLogRecord::kMaxMessage + 1);
    if (length > SimpleLogRecord::kMaxMessage) {
        throw LoggingException("Log message body too long");
    }
    return std::string_view(message, length);
}
} // namespace

SimpleLogRecord::SimpleLogRecord(const char *message, int severity, int sequence, const char *file, int line,
                                 unsigned detail, bool forced, int depth)
    : severity_(severity), sequence_(sequence), file_(file == nullptr ? "" : file), line_(line),
      detail_(detail), forced_(forced), depth_(depth) {
    message_ = ostrel::LineBreakState::Current().Clean(MessageView(message), cleaned_);
    vrdn::platform::WallTime now = vrdn::platform::Now();
    seconds_ = now.seconds;
    milliseconds_ = now.milliseconds;
    threadId_ = vrdn::platform::ThreadId();
    processId_ = vrdn::platform::ProcessId();
}

int SimpleLogRecord::Format(bool xml, char *out, int *size) {
    if (size == nullptr) {
        return -1;
    }
    char scratch[16];
    const std::string_view severityName = ostrel::SeverityName(severity_, scratch);
    // With no detail bits the short form is used, and no limit applies beyond the message's own
    // 8192.
    if (detail_ == 0) {
        auto build = [&](TextSink &sink) { BuildShort(sink, xml, severityName); };
        TextSink counter;
        build(counter);
        return ostrel::CopyIfFits(build, counter.Length(), out, size);
    }
    char timeBuffer[ostrel::kTimeTextSize];
    std::string_view time;
    // The time is formatted only when its bit is set; otherwise time stays empty and prints
    // nothing.
    if ((detail_ & RecordDetail::Time) != 0) {
        time = ostrel::TimeText(seconds_, milliseconds_, timeBuffer);
    }
    auto build = [&](TextSink &sink) { BuildDetailed(sink, xml, severityName, time); };
    TextSink counter;
    build(counter);
    // The limit is checked on the measured length, before any byte is written, so an oversize
    // detailed record throws even when the caller's buffer is large enough.
    if (counter.Length() > kMaxRecordText) {
        throw LoggingException("Log message too long");
    }
    return ostrel::CopyIfFits(build, counter.Length(), out, size);
}

void SimpleLogRecord::BuildShort(TextSink &sink, bool xml, std::string_view severityName) const {
    if (xml) {
        sink.Put("<Record");
        sink.Attribute("Severity", severityName);
        sink.Put('>');
        sink.Escaped(message_);
        sink.Put("</Record>\n");
        return;
    }
    sink.Tabs(depth_);
    // Plain short text marks only Warning and above, e.g. "!ERROR: kept"; an Info record prints
    // its message bare.
    if (severity_ >= kFirstAlarmSeverity) {
        sink.Put('!');
        sink.Put(severityName);
        sink.Put(": ");
    }
    sink.Put(message_);
    sink.Put('\n');
}

void SimpleLogRecord::BuildDetailed(TextSink &sink, bool xml, std::string_view severityName,
                                    std::string_view time) const {
    if (xml) {
        sink.Put("<Record");
        sink.Attribute("Severity", severityName);
        // In XML the Severity attribute is always written. The SeverityName detail bit only
        // matters for the plain form.
        if ((detail_ & RecordDetail::Sequence) != 0) {
            sink.Attribute("Sequence", sequence_);
        }
        if ((detail_ & RecordDetail::Time) != 0) {
            sink.Attribute("Time", time);
        }
        if ((detail_ & RecordDetail::FileAndLine) != 0) {
            sink.Attribute("File", file_);
            sink.Attribute("Line", line_);
        }
        if ((detail_ & RecordDetail::Thread) != 0) {
            sink.Attribute("Thread", threadId_);
        }
        if ((detail_ & RecordDetail::Process) != 0) {
            sink.Attribute("Process", processId_);
        }
        sink.Put('>');
        sink.Escaped(message_);
        sink.Put("</Record>\n");
        return;
    }
    // Each detail line is tabbed to the depth. The value's type picks, at compile time, between
    // putting it as text and printing it through Number.
    auto line = [&](std::string_view label, auto value) {
        sink.Tabs(depth_);
        sink.Put(label);
        if constexpr (std::is_convertible_v<decltype(value), std::string_view>) {
            sink.Put(value);
        } else {
            sink.Number(value);
        }
        sink.Put('\n');
    };
    // The plain detailed form begins with a line feed, so a prefix written before it stays on its
    // own line, e.g. "\nSequence: 0\n!INFO: line\n".
    sink.Put('\n');
    if ((detail_ & RecordDetail::Sequence) != 0) {
        line("Sequence: ", sequence_);
    }
    if ((detail_ & RecordDetail::Time) != 0) {
        line("Time: ", time);
    }
    if ((detail_ & RecordDetail::SeverityName) != 0) {
        line("Severity: ", severityName);
    }
    if ((detail_ & RecordDetail::FileAndLine) != 0) {
        line("File: ", file_);
        line("Line: ", line_);
    }
    if ((detail_ & RecordDetail::Thread) != 0) {
        line("Thread: ", threadId_);
    }
    if ((detail_ & RecordDetail::Process) != 0) {
        line("Process: ", processId_);
    }
    // Unlike the short form, the closing line carries the severity mark at every level.
    sink.Tabs(depth_);
    sink.Put('!');
    sink.Put(severityName);
    sink.Put(": ");
    sink.Put(message_);
    sink.Put('\n');
}
