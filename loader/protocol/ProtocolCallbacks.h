#pragma once
// What a protocol reports while it runs: bytes that went out, and log lines.
// Both default to doing nothing.

#include <functional>

#include "ProtocolLog.h"

namespace kestrant {

struct ProtocolCallbacks {
    // After each piece written to the link: its bytes (not a running total).
    std::function<void(unsigned bytes)> progress;
    ProtocolLog log;

    void Progress(unsigned bytes) const {
        if (progress)
            progress(bytes);
    }
};

} // namespace kestrant
