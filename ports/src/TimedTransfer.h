#pragma once
// The timed write and read of the ports: one call at a time moves what it
// can, and the time-out counts only the time in which no byte moved.

#include <algorithm>
#include <atomic>
#include <cstdint>

#include "IdleBudget.h"
#include "halvex/PortResult.h"

namespace halvex::detail {

class TimedTransfer {
public:
    // callCapMs: the longest one call may wait, however much budget is left.
    TimedTransfer(int timeoutSeconds, uint32_t callCapMs)
        : m_budget(timeoutSeconds), m_callCapMs(callCapMs) {}

    // call(data, length, waitMs) moves at most length bytes: the count, or
    // below 0 when the call failed. Writes in pieces until everything is out
    // or abort is found set (Ok); Fail on a failed call or a time-out.
    template <class Call>
    int Write(const unsigned char *buffer, unsigned length, unsigned maxPiece, const std::atomic<bool> &abort,
              Call &&call) {
        unsigned done = 0;
        for (;;) {
            if (done >= length || abort) {
                return PortResult::Ok;
            }
            const unsigned piece = std::min(length - done, maxPiece);
            const long moved = call(buffer + done, piece, m_budget.CallWaitMs(m_callCapMs));
            if (moved < 0) {
                return PortResult::Fail;
            }
            if (moved > 0) {
                m_budget.Progress();
                done += static_cast<unsigned>(moved);
            } else if (m_budget.Expired()) {
                return PortResult::Fail;
            }
        }
    }

    // Reads exactly length bytes (Ok); Fail on a failed call, or after
    // onTimeout() once the time-out has passed.
    template <class Call, class OnTimeout>
    int Read(unsigned char *buffer, unsigned length, Call &&call, OnTimeout &&onTimeout) {
        if (length == 0) {
            return PortResult::Ok;
        }
        if (!buffer) {
            return PortResult::Fail;
        }
        unsigned got = 0;
        for (;;) {
            const long moved = call(buffer + got, length - got, m_budget.CallWaitMs(m_callCapMs));
            if (moved < 0) {
                return PortResult::Fail;
            }
            if (moved > 0) {
                m_budget.Progress();
                got += static_cast<unsigned>(moved);
                if (got == length) {
                    return PortResult::Ok;
                }
            } else if (m_budget.Expired()) {
                onTimeout();
                return PortResult::Fail;
            }
        }
    }

private:
    IdleBudget m_budget;
    uint32_t m_callCapMs;
};

} // namespace halvex::detail
