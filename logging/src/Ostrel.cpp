/*
 * Implements the logger. Log formats the caller's printf text, stamps it with a sequence number
 * and the current depth, and hands one SimpleLogRecord to Publish, which walks the handler list
 * without a lock. AddHandler builds a handler through MakeHandler, then, under addMutex_, appends
 * it to the deque. It links the new entry with a release store into first_ or the previous entry's
 * next, so readers following the acquire loads see each entry complete. Entries are never removed,
 * and the deque keeps their addresses stable as it grows.
 */
#include "Ostrel.h"

#include <cstdarg>
#include <cstdio>

#include "CallBackLogHandler.h"
#include "FileLogHandler.h"
#include "MsmqLogHandler.h"
#include "SimpleLogRecord.h"
#include "SocketLogHandler.h"
#include "ostrel/LoggingException.h"

namespace {
constexpr intptr_t kLowByte = 0xFF;
constexpr intptr_t kLowWord = 0xFFFF;
// The formatted message holds what a record accepts.
constexpr size_t kMaxMessage = SimpleLogRecord::kMaxMessage;
} // namespace

Ostrel::Ostrel(const char *name) {
    if (name == nullptr) {
        throw LoggingException("Logger name is NULL");
    }
    name_ = name;
}

// Handlers are destroyed here in list order, before the deque itself goes.
Ostrel::~Ostrel() {
    for (HandlerEntry &entry : entries_) {
        entry.handler.reset();
    }
}

bool Ostrel::Publish(unsigned mask, LogRecord *record) {
    if (record == nullptr) {
        return true;
    }
    // Only handlers whose kind shares a bit with mask get the record. Each handler's own result is
    // ignored, and Publish returns true either way.
    for (HandlerEntry *entry = first_.load(std::memory_order_acquire); entry != nullptr;
         entry = entry->next.load(std::memory_order_acquire)) {
        if ((entry->handler->Kind() & mask) != 0) {
            entry->handler->Publish(record);
        }
    }
    return true;
}

bool Ostrel::Log(unsigned mask, int severity, const char *file, int line, unsigned detail, bool forced,
                 const char *format, ...) {
    char message[kMaxMessage + 1];
    va_list args;
    va_start(args, format);
    // vsnprintf returns the full length it needed. A text of 8192 characters fits exactly, while
    // 8193 throws below even though the buffer holds the cut text.
    int length = std::vsnprintf(message, sizeof message, format == nullptr ? "" : format, args);
    va_end(args);
    if (length < 0) {
        // An argument that cannot be converted (a bad wide text) leaves no
        // usable text; the record still goes out, empty.
        message[0] = '\0';
    } else if (static_cast<size_t>(length) > kMaxMessage) {
        throw LoggingException("Log message body too long");
    }
    // Each call takes its own number, starting at 0, even when every handler then filters the
    // record out.
    const int sequence = sequence_.fetch_add(1, std::memory_order_relaxed);
    SimpleLogRecord record(message, severity, sequence, file, line, detail, forced,
                           depth_.load(std::memory_order_relaxed));
    Publish(mask, &record);
    return true;
}

std::unique_ptr<LogHandler> Ostrel::MakeHandler(unsigned kind, bool xml, int minimum, const char *target,
                                                intptr_t param, int option) {
    switch (kind) {
    case LogHandlerKind::File: {
        // Only the low byte of param counts. With 0x100 and no target, no stderr is asked for and
        // no handler is made.
        const bool useStderr = (param & kLowByte) != 0;
        if (target == nullptr && !useStderr) {
            return nullptr;
        }
        return std::make_unique<FileLogHandler>(xml, minimum, target, useStderr, (option & kLowByte) != 0);
    }
    case LogHandlerKind::CallBack:
        if (param == 0) {
            return nullptr;
        }
        return std::make_unique<CallBackLogHandler>(reinterpret_cast<LogCallback>(param), minimum, xml,
                                                    const_cast<char *>(target));
    case LogHandlerKind::Socket:
        if (target == nullptr) {
            return nullptr;
        }
        return std::make_unique<SocketLogHandler>(minimum, target, static_cast<int>(param & kLowWord),
                                                  (option & kLowByte) != 0);
    case LogHandlerKind::MessageQueue:
        if (target == nullptr) {
            return nullptr;
        }
        // The queue path travels as a wide text through the narrow pointer.
        return std::make_unique<MsmqLogHandler>(reinterpret_cast<const wchar_t *>(target), minimum);
    default:
        return nullptr;
    }
}

bool Ostrel::AddHandler(unsigned kind, bool xml, int minimum, const char *target, intptr_t param,
                        int option) {
    std::unique_ptr<LogHandler> handler = MakeHandler(kind, xml, minimum, target, param, option);
    if (!handler) {
        return false;
    }
    std::lock_guard<std::mutex> lock(addMutex_);
    HandlerEntry *previous = entries_.empty() ? nullptr : &entries_.back();
    HandlerEntry &added = entries_.emplace_back(std::move(handler));
    (previous == nullptr ? first_ : previous->next).store(&added, std::memory_order_release);
    return true;
}

int Ostrel::SetIndent(int depth) {
    depth_.store(depth, std::memory_order_relaxed);
    return depth;
}

void Ostrel::Indent() { depth_.fetch_add(1, std::memory_order_relaxed); }

// The loop retries until the depth drops by one or is seen at 0 or below, so concurrent calls
// never take it under zero. It returns the new depth, or the unchanged value when that was not
// above zero.
int Ostrel::Unindent() {
    int depth = depth_.load(std::memory_order_relaxed);
    while (depth > 0 && !depth_.compare_exchange_weak(depth, depth - 1, std::memory_order_relaxed)) {
    }
    return depth > 0 ? depth - 1 : depth;
}
