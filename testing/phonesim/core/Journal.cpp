/*
 * Keeps a thread-safe record of what a simulated phone received: raw bytes, protocol violations
 * and free-form notes, each appended under one mutex. Every append notifies a condition variable,
 * so WaitForBytes and WaitForNote can block a test until the expected data arrives or the timeout
 * passes. Readers get copies, so a returned vector stays valid while recording goes on.
 */
#include "phonesim/Journal.h"

#include <algorithm>
#include <cstdio>

namespace vrdn::phonesim {

void Journal::Received(const uint8_t *data, size_t size) {
    {
        std::lock_guard lock(mutex_);
        bytes_.insert(bytes_.end(), data, data + size);
    }
    // Notified after the lock is released, so a woken waiter does not block again at once on the
    // mutex.
    changed_.notify_all();
}

void Journal::Violation(const std::string &text) {
    {
        std::lock_guard lock(mutex_);
        violations_.push_back(text);
    }
    changed_.notify_all();
}

void Journal::Note(const std::string &text) {
    {
        std::lock_guard lock(mutex_);
        notes_.push_back(text);
    }
    changed_.notify_all();
}

std::vector<uint8_t> Journal::Bytes() const {
    std::lock_guard lock(mutex_);
    return bytes_;
}

std::vector<std::string> Journal::Violations() const {
    std::lock_guard lock(mutex_);
    return violations_;
}

std::vector<std::string> Journal::Notes() const {
    std::lock_guard lock(mutex_);
    return notes_;
}

bool Journal::WaitForBytes(size_t count, std::chrono::milliseconds timeout) const {
    std::unique_lock lock(mutex_);
    // Returns false on timeout. Counts all bytes since the last Clear: with 3 bytes stored,
    // WaitForBytes(5) waits for 2 more.
    return changed_.wait_for(lock, timeout, [&] { return bytes_.size() >= count; });
}

bool Journal::WaitForNote(const std::string &text, std::chrono::milliseconds timeout) const {
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, timeout,
                             [&] { return std::find(notes_.begin(), notes_.end(), text) != notes_.end(); });
}

// Clear does not notify; waiters see the smaller totals the next time an append wakes them.
void Journal::Clear() {
    std::lock_guard lock(mutex_);
    bytes_.clear();
    violations_.clear();
    notes_.clear();
}

std::string Journal::Hex(const uint8_t *data, size_t size) {
    std::string text;
    char item[4];
    for (size_t i = 0; i < size; ++i) {
        // Each byte becomes two lowercase hex digits, with a space before every byte but the
        // first, so 0x04 0x00 gives "04 00". item holds three characters plus the terminator.
        std::snprintf(item, sizeof(item), i ? " %02x" : "%02x", data[i]);
        text += item;
    }
    return text;
}

} // namespace vrdn::phonesim
