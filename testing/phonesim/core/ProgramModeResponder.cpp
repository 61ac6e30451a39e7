/*
 * Acts as a PhoneSide that accepts only the program-mode handshake. Incoming bytes are buffered
 * across chunks and matched against kHandshake. Each complete match is counted, noted in the
 * link's journal and reported through onHandshake_. The first byte that departs from the handshake
 * is recorded as a violation, together with the whole buffer, and the buffer is discarded.
 */
#include "phonesim/ProgramModeResponder.h"

#include <algorithm>
#include <iterator>

namespace vrdn::phonesim {

ProgramModeResponder::ProgramModeResponder(std::function<void()> onHandshake)
    : onHandshake_(std::move(onHandshake)) {}

void ProgramModeResponder::OnBytes(const uint8_t *data, size_t size, Link &link) {
    constexpr size_t kSize = std::size(kHandshake);
    int accepted = 0;
    {
        std::lock_guard lock(mutex_);
        pending_.insert(pending_.end(), data, data + size);
        // A chunk that holds only part of a handshake leaves it waiting in pending_. A chunk that
        // holds two whole handshakes counts both in one call.
        while (!pending_.empty()) {
            const size_t compared = std::min(kSize, pending_.size());
            // Only the bytes present so far are compared, so a correct prefix waits for the rest
            // instead of counting as a violation.
            if (!std::equal(pending_.begin(), pending_.begin() + static_cast<long>(compared), kHandshake)) {
                link.Record().Violation("program mode takes only 04 00 00 00, got " +
                                        Journal::Hex(pending_.data(), pending_.size()));
                pending_.clear();
                break;
            }
            if (compared < kSize) {
                break;
            }
            pending_.erase(pending_.begin(), pending_.begin() + static_cast<long>(kSize));
            ++handshakes_;
            ++accepted;
        }
    }
    // Notes and callbacks run after the lock is released, so a callback can call Handshakes
    // without deadlocking.
    for (int i = 0; i < accepted; ++i) {
        link.Record().Note(kAcceptedNote);
        if (onHandshake_) {
            onHandshake_();
        }
    }
}

int ProgramModeResponder::Handshakes() const {
    std::lock_guard lock(mutex_);
    return handshakes_;
}

} // namespace vrdn::phonesim
