#pragma once

#include <atomic>
#include <deque>
#include <memory>
#include <mutex>
#include <string>

#include "LogHandler.h"
#include "ostrel/ILogger.h"

// The library's logger. Logging takes no lock: the sequence counter and the
// depth are atomics, and the handler list only grows, each new entry
// published with release so a logging thread sees it whole or not at all.
class Ostrel final : public ILogger {
public:
    // Throws LoggingException "Logger name is NULL".
    explicit Ostrel(const char *name);
    ~Ostrel() override;
    Ostrel(const Ostrel &) = delete;
    Ostrel &operator=(const Ostrel &) = delete;

    const char *GetName() override { return name_.c_str(); }
    bool Publish(unsigned mask, LogRecord *record) override;
    bool Log(unsigned mask, int severity, const char *file, int line, unsigned detail, bool forced,
             const char *format, ...) override __attribute__((format(printf, 8, 9)));
    bool AddHandler(unsigned kind, bool xml, int minimum, const char *target, intptr_t param,
                    int option) override;
    int GetIndent() override { return depth_.load(std::memory_order_relaxed); }
    int SetIndent(int depth) override;
    void Indent() override;
    int Unindent() override;

private:
    struct HandlerEntry {
        explicit HandlerEntry(std::unique_ptr<LogHandler> h) : handler(std::move(h)) {}
        std::unique_ptr<LogHandler> handler;
        std::atomic<HandlerEntry *> next{nullptr};
    };

    // Refusals come before any handler is built; construction errors pass on.
    static std::unique_ptr<LogHandler> MakeHandler(unsigned kind, bool xml, int minimum, const char *target,
                                                   intptr_t param, int option);

    std::string name_;
    std::atomic<int> depth_{0};
    std::atomic<int> sequence_{0};
    std::atomic<HandlerEntry *> first_{nullptr};
    std::mutex addMutex_;              // AddHandler only; Log never takes it
    std::deque<HandlerEntry> entries_; // owner, in list order; guarded by addMutex_
};
