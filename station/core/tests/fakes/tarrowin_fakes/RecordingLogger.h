/*
 * Captures each Log call as a severity and formatted text under a mutex, so tests can read the
 * lines back from any thread. Lines copies the whole list, and After and Has search that copy; the
 * other logger methods accept everything and do nothing.
 */
#pragma once
// A logger that keeps every line with its severity.

#include <cstdarg>
#include <cstdio>
#include <mutex>
#include <string>
#include <vector>

#include "ostrel/ILogger.h"

namespace tarrowin::fakes {

class RecordingLogger : public ILogger {
public:
    struct Line {
        int severity;
        std::string text;
    };

    const char *GetName() override { return "recording"; }
    bool Publish(unsigned, LogRecord *) override { return true; }
    // The printf check counts the implicit this, so format is argument 8 and the variadic list
    // starts at 9.
    __attribute__((format(printf, 8, 9))) bool Log(unsigned, int severity, const char *, int, unsigned, bool,
                                                   const char *format, ...) override {
        // Text longer than 8191 characters is cut off by vsnprintf, which always leaves the buffer
        // terminated.
        char text[8192];
        va_list arguments;
        va_start(arguments, format);
        std::vsnprintf(text, sizeof text, format, arguments);
        va_end(arguments);
        // The lock covers only the append; formatting runs unlocked in the caller's own buffer.
        std::lock_guard<std::mutex> lock(mutex_);
        lines_.push_back({severity, text});
        return true;
    }
    bool AddHandler(unsigned, bool, int, const char *, intptr_t, int) override { return true; }
    int GetIndent() override { return 0; }
    int SetIndent(int) override { return 0; }
    void Indent() override {}
    int Unindent() override { return 0; }

    std::vector<Line> Lines() const {
        std::lock_guard<std::mutex> lock(mutex_);
        return lines_;
    }
    // Lines that begin with prefix, with the prefix cut off.
    std::vector<std::string> After(const std::string &prefix) const {
        std::vector<std::string> found;
        for (const Line &line : Lines()) {
            // rfind at position 0 matches only at the start: with prefix "job: " the line "job: 7"
            // yields "7", while "x job: 7" is skipped.
            if (line.text.rfind(prefix, 0) == 0) {
                found.push_back(line.text.substr(prefix.size()));
            }
        }
        return found;
    }
    // Both the severity and the whole text must match; a line that merely contains the text does
    // not count.
    bool Has(int severity, const std::string &text) const {
        for (const Line &line : Lines()) {
            if (line.severity == severity && line.text == text) {
                return true;
            }
        }
        return false;
    }
    void Clear() {
        std::lock_guard<std::mutex> lock(mutex_);
        lines_.clear();
    }

private:
    mutable std::mutex mutex_;
    std::vector<Line> lines_;
};

} // namespace tarrowin::fakes
