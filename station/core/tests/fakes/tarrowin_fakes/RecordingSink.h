/*
 * Stores each device error or state as a per-port string under a mutex, then forwards it to the
 * next sink when one was given. Events returns one port's strings in arrival order.
 */
#pragma once
// A job event sink that records "E<code hex>" and "S<state>" in order and
// can pass them on to the station.

#include <cstdio>
#include <mutex>
#include <string>
#include <vector>

#include "kestrant/IJobEventSink.h"

namespace tarrowin::fakes {

class RecordingSink : public IJobEventSink {
public:
    explicit RecordingSink(IJobEventSink *next = nullptr) : next_(next) {}

    void OnDeviceError(unsigned port, unsigned long code) override {
        char text[32];
        // Uppercase hex without a prefix, so code 0x2500 is recorded as "E2500"; 32 bytes hold any
        // unsigned long.
        std::snprintf(text, sizeof text, "E%lX", code);
        Add(port, text);
        if (next_) {
            next_->OnDeviceError(port, code);
        }
    }
    void OnDeviceState(unsigned port, int state) override {
        Add(port, "S" + std::to_string(state));
        if (next_) {
            next_->OnDeviceState(port, state);
        }
    }
    // Returns a copy, so the caller can read it while events keep arriving from other threads.
    std::vector<std::string> Events(unsigned port) const {
        std::lock_guard<std::mutex> lock(mutex_);
        std::vector<std::string> found;
        for (const auto &[p, text] : events_) {
            if (p == port) {
                found.push_back(text);
            }
        }
        return found;
    }

private:
    void Add(unsigned port, std::string text) {
        std::lock_guard<std::mutex> lock(mutex_);
        events_.emplace_back(port, std::move(text));
    }

    // Not owned; null means events stop here.
    IJobEventSink *next_;
    mutable std::mutex mutex_;
    std::vector<std::pair<unsigned, std::string>> events_;
};

} // namespace tarrowin::fakes
