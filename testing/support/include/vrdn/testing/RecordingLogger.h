#pragma once
// A logger that keeps every line with its severity and source file, for
// tests that look for the literal texts a library logs. It refuses a message
// beyond the logger's 8192 characters as the real one does, so a test sees a
// record that would have thrown. A hook sees each line on the thread that
// logs it, at the moment it is logged.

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

namespace vrdn::testing {

class RecordingLogger : public ILogger {
public:
    static constexpr int kLimit = 8192;
    struct Line {
        int severity;
        std::string source;
        std::string text;
    };

    const char *GetName() override { return "recording"; }
    bool Publish(unsigned, LogRecord *) override { return true; }
    __attribute__((format(printf, 8, 9))) bool Log(unsigned, int severity, const char *file, int, unsigned,
                                                   bool, const char *format, ...) override {
        std::vector<char> text(2 * kLimit);
        va_list arguments;
        va_start(arguments, format);
        const int length = std::vsnprintf(text.data(), text.size(), format, arguments);
        va_end(arguments);
        if (length > kLimit) {
            throw std::length_error("message too long");
        }
        const Line line{severity, file ? file : "", text.data()};
        std::function<void(const Line &)> hook;
        {
            std::lock_guard<std::mutex> lock(mutex_);
            lines_.push_back(line);
            hook = hook_;
        }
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
        std::lock_guard<std::mutex> lock(mutex_);
        return lines_;
    }
    // A line that is exactly text (with this severity).
    bool Has(const std::string &text) const {
        return Any([&](const Line &line) { return line.text == text; });
    }
    bool Has(int severity, const std::string &text) const {
        return Any([&](const Line &line) { return line.severity == severity && line.text == text; });
    }
    bool Contains(const std::string &part) const {
        return Any([&](const Line &line) { return line.text.find(part) != std::string::npos; });
    }
    size_t Count(const std::string &text) const {
        std::lock_guard<std::mutex> lock(mutex_);
        return static_cast<size_t>(
            std::count_if(lines_.begin(), lines_.end(), [&](const Line &line) { return line.text == text; }));
    }
    // Lines that begin with prefix, with the prefix cut off.
    std::vector<std::string> After(const std::string &prefix) const {
        std::vector<std::string> found;
        for (const Line &line : Lines()) {
            if (line.text.rfind(prefix, 0) == 0) {
                found.push_back(line.text.substr(prefix.size()));
            }
        }
        return found;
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
    // Called with every line after it is kept; an empty hook ends the calls.
    void OnLine(std::function<void(const Line &)> hook) {
        std::lock_guard<std::mutex> lock(mutex_);
        hook_ = std::move(hook);
    }
    void Clear() {
        std::lock_guard<std::mutex> lock(mutex_);
        lines_.clear();
    }
    // Every line with its severity, for failure messages.
    std::string Dump() const {
        std::string all;
        for (const Line &line : Lines()) {
            all += std::to_string(line.severity) + " " + line.text + "\n";
        }
        return all;
    }

private:
    bool Any(const std::function<bool(const Line &)> &match) const {
        std::lock_guard<std::mutex> lock(mutex_);
        return std::any_of(lines_.begin(), lines_.end(), match);
    }

    mutable std::mutex mutex_;
    std::vector<Line> lines_;
    std::function<void(const Line &)> hook_;
};

} // namespace vrdn::testing
