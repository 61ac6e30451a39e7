/*
 * Builds the text of function entry and exit records. Format measures a form by running Build into
 * a counting TextSink, builds it only when it fits the caller's capacity, and keeps it per form,
 * so later handlers asking for the same form only copy it.
 */
#include "FunctionRecord.h"

#include "RecordText.h"
#include "ostrel/LogTypes.h"
#include "vrdn/platform/clock.h"

FunctionRecord::FunctionRecord(const char *name, int depth, bool timeWanted)
    : name_(name == nullptr ? "" : name), depth_(depth) {
    if (timeWanted) {
        vrdn::platform::WallTime now = vrdn::platform::Now();
        // time_ is a std::string that holds its own copy, so this buffer may end with the block.
        char buffer[ostrel::kTimeTextSize];
        time_ = ostrel::TimeText(now.seconds, now.milliseconds, buffer);
    }
}

int FunctionRecord::GetSeverity() { return Severity::Verbose; }

int FunctionRecord::Format(bool xml, char *out, int *size) {
    if (size == nullptr) {
        return -1;
    }
    std::optional<std::string> &kept = texts_[xml ? 1 : 0];
    if (!kept) {
        TextSink counter;
        Build(counter, xml);
        // A text that cannot fit (a depth in the millions) is not built at all.
        if (counter.Length() > static_cast<size_t>(*size)) {
            // Nothing is kept on this path, so a later call with a larger capacity measures again.
            return ostrel::CopyIfFits([](TextSink &) {}, counter.Length(), nullptr, size);
        }
        std::string text(counter.Length(), '\0');
        TextSink writer(text.data());
        Build(writer, xml);
        // Both passes run the same Build, so the counted length is exactly what the writer fills.
        kept = std::move(text);
    }
    const std::string &text = *kept;
    auto copy = [&](TextSink &sink) { sink.Put(text); };
    return ostrel::CopyIfFits(copy, text.size(), out, size);
}

// The XML entry leaves <Function> open and the exit record closes it, so everything logged between
// them nests inside.
void FunctionEnter::Build(TextSink &sink, bool xml) const {
    if (xml) {
        sink.Put("<Function");
        sink.Attribute("Name", Name());
        if (!Time().empty()) {
            sink.Attribute("Time", Time());
        }
        sink.Put(">\n");
        return;
    }
    // Plain text begins with one step per indent level, e.g. depth 2 gives two before "Enter
    // function".
    sink.Tabs(Depth());
    sink.Put("Enter function ");
    sink.Put(Name());
    if (!Time().empty()) {
        sink.Put(" at ");
        sink.Put(Time());
    }
    sink.Put('\n');
}

void FunctionExit::Build(TextSink &sink, bool xml) const {
    if (xml) {
        sink.Put("<Exit");
        sink.Attribute("Name", Name());
        if (!Time().empty()) {
            sink.Attribute("Time", Time());
        }
        if (durationMs_ >= 0) {
            sink.Attribute("Duration", durationMs_);
        }
        sink.Put("/>\n</Function>\n");
        return;
    }
    sink.Tabs(Depth());
    sink.Put("Exit function ");
    sink.Put(Name());
    if (!Time().empty()) {
        sink.Put(" at ");
        sink.Put(Time());
    }
    if (durationMs_ >= 0) {
        sink.Put(" in ");
        sink.Number(durationMs_);
        sink.Put("ms");
    }
    sink.Put('\n');
}
