/*
 * Collects the calls the device manager makes to its handler, which may come from another thread,
 * and lets a test block until enough of them have arrived. The static Handler is given the
 * recorder as self and forwards each call to Add. Add stores the call under the mutex and wakes
 * any waiter. WaitFor, Words and Calls read the list under the same mutex.
 */
#pragma once
// Records the device manager's handler calls: port, word and thread.

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

#include "halvex/DeviceManager.h"

namespace halvex::testing {

class HandlerRecorder {
public:
    struct Call {
        int port;
        int word;
        std::thread::id thread;
        bool flag;
    };

    // Copies the word at the moment of the call, so later changes by the caller are not seen; word
    // must not be null. The thread id lets a test check which thread ran the handler.
    static void Handler(void *self, int port, DeviceInfoWord *word, bool flag) {
        static_cast<HandlerRecorder *>(self)->Add({port, *word, std::this_thread::get_id(), flag});
    }

    void Add(const Call &call) {
        {
            std::lock_guard lock(mutex_);
            calls_.push_back(call);
        }
        // Notifies after the lock is released, so a woken waiter can take the mutex at once.
        changed_.notify_all();
    }
    // Waits until count calls for port arrived; false on time-out.
    bool WaitFor(int port, size_t count, std::chrono::milliseconds timeout = std::chrono::seconds(10)) {
        std::unique_lock lock(mutex_);
        // The predicate is checked before the first wait and again on every wake-up. It returns
        // true at once if enough calls are already recorded, and it ignores spurious wake-ups and
        // calls for other ports.
        return changed_.wait_for(lock, timeout, [&] { return CountLocked(port) >= count; });
    }
    std::vector<int> Words(int port) const {
        std::lock_guard lock(mutex_);
        std::vector<int> words;
        for (const auto &call : calls_) {
            if (call.port == port) {
                words.push_back(call.word);
            }
        }
        return words;
    }
    std::vector<Call> Calls() const {
        std::lock_guard lock(mutex_);
        return calls_;
    }

private:
    // Must be called with mutex_ held; WaitFor's predicate runs under the lock.
    size_t CountLocked(int port) const {
        size_t count = 0;
        for (const auto &call : calls_) {
            count += call.port == port ? 1 : 0;
        }
        return count;
    }

    // Mutable so that the const readers Words and Calls can lock it.
    mutable std::mutex mutex_;
    std::condition_variable changed_;
    std::vector<Call> calls_;
};

} // namespace halvex::testing
