/*
 * Plays a fixed script against a host, one step at a time: each step pairs the bytes expected from
 * the host with a reply, and a step with an empty expectation is sent without waiting for input.
 * OnConnect and OnBytes move a shared step index under one mutex, and pending_ buffers a frame
 * that is only partly received. A mismatch, or any byte after the last step, becomes a violation
 * in the link's journal and empties the buffer. Done is true only once every step has run and
 * nothing is left over.
 */
#include "phonesim/ScriptResponder.h"

#include <algorithm>

namespace vrdn::phonesim {

ScriptResponder::ScriptResponder(std::vector<Step> steps) : steps_(std::move(steps)) {}

void ScriptResponder::OnConnect(Link &link) {
    std::lock_guard lock(mutex_);
    SendDueReplies(link);
}

void ScriptResponder::SendDueReplies(Link &link) {
    // Sends every unprompted step at the current position. For a script that starts with {{},
    // {0x55}}, connecting sends 0x55. OnBytes calls this again after each matched step, so a chain
    // of unprompted replies goes out without more host input.
    while (step_ < steps_.size() && steps_[step_].expect.empty()) {
        link.Send(steps_[step_].reply);
        ++step_;
    }
}

void ScriptResponder::OnBytes(const uint8_t *data, size_t size, Link &link) {
    std::lock_guard lock(mutex_);
    pending_.insert(pending_.end(), data, data + size);
    while (!pending_.empty()) {
        if (step_ >= steps_.size()) {
            link.Record().Violation("bytes after the script ended: " +
                                    Journal::Hex(pending_.data(), pending_.size()));
            pending_.clear();
            return;
        }
        const auto &expect = steps_[step_].expect;
        // Only the bytes that have arrived so far are compared, so a frame split over several
        // calls is matched prefix by prefix.
        const size_t compared = std::min(expect.size(), pending_.size());
        if (!std::equal(expect.begin(), expect.begin() + static_cast<long>(compared), pending_.begin())) {
            link.Record().Violation("step " + std::to_string(step_) + ": expected " +
                                    Journal::Hex(expect.data(), expect.size()) + ", got " +
                                    Journal::Hex(pending_.data(), pending_.size()));
            pending_.clear();
            return;
        }
        if (compared < expect.size()) {
            return; // the rest of the frame is still on its way
        }
        // Only the matched frame is erased. Bytes left over from a joined write are checked
        // against the next step on the next pass of the loop.
        pending_.erase(pending_.begin(), pending_.begin() + static_cast<long>(expect.size()));
        link.Send(steps_[step_].reply);
        ++step_;
        SendDueReplies(link);
    }
}

bool ScriptResponder::Done() const {
    std::lock_guard lock(mutex_);
    return step_ >= steps_.size() && pending_.empty();
}

} // namespace vrdn::phonesim
