#pragma once
// A logger that keeps every line the loaders write, with its severity, so
// tests can look for the literal texts and make sure no secret shows.

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "ostrel/ILogger.h"

namespace kestrant_test {

class LogCapture : public ILogger {
public:
    struct Line {
        int severity;
        std::string text;
        std::string file;
    };

    const char *GetName() override { return "capture"; }
    bool Publish(unsigned, LogRecord *) override { return true; }
    bool Log(unsigned, int severity, const char *file, int, unsigned, bool, const char *format, ...) override
        __attribute__((format(printf, 8, 9))) {
        char text[8192];
        va_list args;
        va_start(args, format);
        std::vsnprintf(text, sizeof text, format, args);
        va_end(args);
        {
            std::lock_guard lock(mutex_);
            lines_.push_back({severity, text, file ? file : ""});
        }
        // The port library empties its queues right after this line; on a
        // pty that drops what the phone has not read yet (the last
        // acknowledgement of a read-back). A phone on a real line would have
        // taken it: give the simulated one the time.
        if (beforeClear_ && std::strstr(text, "SerialPort->Clear COM port"))
            beforeClear_();
        return true;
    }
    void BeforePortClear(std::function<void()> wait) { beforeClear_ = std::move(wait); }
    bool AddHandler(unsigned, bool, int, const char *, intptr_t, int) override { return true; }
    int GetIndent() override { return 0; }
    int SetIndent(int) override { return 0; }
    void Indent() override {}
    int Unindent() override { return 0; }

    std::vector<Line> Lines() const {
        std::lock_guard lock(mutex_);
        return lines_;
    }
    // A line that is exactly text, with this severity.
    bool Has(int severity, const std::string &text) const {
        for (const Line &line : Lines())
            if (line.severity == severity && line.text == text)
                return true;
        return false;
    }
    bool Contains(const std::string &text) const {
        for (const Line &line : Lines())
            if (line.text.find(text) != std::string::npos)
                return true;
        return false;
    }
    size_t Count(const std::string &text) const {
        size_t count = 0;
        for (const Line &line : Lines())
            count += line.text == text ? 1 : 0;
        return count;
    }
    void Clear() {
        std::lock_guard lock(mutex_);
        lines_.clear();
    }
    std::string Dump() const {
        std::string all;
        for (const Line &line : Lines())
            all += std::to_string(line.severity) + " " + line.text + "\n";
        return all;
    }

private:
    mutable std::mutex mutex_;
    std::vector<Line> lines_;
    std::function<void()> beforeClear_;
};

} // namespace kestrant_test
