#pragma once
// A logger that keeps every line, for checking the texts the library logs.
// It refuses messages beyond the logger's 8192 characters as the real one
// does, so a test sees when a record would have thrown.

#include <algorithm>
#include <chrono>
#include <cstdarg>
#include <cstdio>
#include <functional>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "ostrel/ILogger.h"

namespace halvex::testing {

class CaptureLogger : public ILogger {
public:
    static constexpr int kLimit = 8192;
    struct Line {
        int severity;
        std::string source;
        std::string text;
    };

    const char *GetName() override { return "capture"; }
    bool Publish(unsigned, LogRecord *) override { return true; }
    bool Log(unsigned, int severity, const char *file, int, unsigned, bool, const char *format,
             ...) override {
        std::vector<char> text(2 * kLimit);
        va_list args;
        va_start(args, format);
        const int length = std::vsnprintf(text.data(), text.size(), format, args);
        va_end(args);
        if (length > kLimit) {
            throw std::length_error("message too long");
        }
        const Line line{severity, file ? file : "", text.data()};
        std::function<void(const Line &)> hook;
        {
            std::lock_guard lock(mutex_);
            lines_.push_back(line);
            hook = hook_;
        }
        // On the logging thread, at the point the line is logged.
        if (hook) {
            hook(line);
        }
        return true;
    }
    bool AddHandler(unsigned, bool, int, const char *, intptr_t, int) override { return true; }
    int GetIndent() override { return 0; }
    int SetIndent(int) override { return 0; }
    void Indent() override {}
    int Unindent() override { return 0; }

    std::vector<Line> Lines() const {
        std::lock_guard lock(mutex_);
        return lines_;
    }
    bool Has(const std::string &text) const {
        std::lock_guard lock(mutex_);
        return std::any_of(lines_.begin(), lines_.end(), [&](const Line &line) { return line.text == text; });
    }
    bool Has(int severity, const std::string &text) const {
        std::lock_guard lock(mutex_);
        return std::any_of(lines_.begin(), lines_.end(),
                           [&](const Line &line) { return line.severity == severity && line.text == text; });
    }
    // For lines logged on another thread just after what the test waited for.
    bool WaitFor(int severity, const std::string &text,
                 std::chrono::milliseconds limit = std::chrono::seconds(5)) const {
        const auto end = std::chrono::steady_clock::now() + limit;
        while (!Has(severity, text)) {
            if (std::chrono::steady_clock::now() > end) {
                return false;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return true;
    }
    bool Contains(const std::string &part) const {
        std::lock_guard lock(mutex_);
        return std::any_of(lines_.begin(), lines_.end(),
                           [&](const Line &line) { return line.text.find(part) != std::string::npos; });
    }
    // Called with every line after it is kept.
    void OnLine(std::function<void(const Line &)> hook) {
        std::lock_guard lock(mutex_);
        hook_ = std::move(hook);
    }
    void Clear() {
        std::lock_guard lock(mutex_);
        lines_.clear();
    }

private:
    mutable std::mutex mutex_;
    std::vector<Line> lines_;
    std::function<void(const Line &)> hook_;
};

} // namespace halvex::testing
