/*
 * Starts the greeting thread on connect and stops it on disconnect. OnBytes accepts exactly one
 * mode byte for the phone's lifetime, since mode_ is never reset, and answers it with the
 * configured bytes. mutex_ guards mode_ because Mode reads it from another thread.
 */
#include "phonesim/HeartbeatPhone.h"

#include <cstdio>

#include "phonesim/HostLine.h"
#include "phonesim/Journal.h"

namespace vrdn::phonesim {

HeartbeatPhone::HeartbeatPhone(Behaviour behaviour) : behaviour_(std::move(behaviour)) {}

void HeartbeatPhone::OnConnect(Link &link) {
    greeting_.Start(link, LineDescriptorOf(link), behaviour_.greeting, behaviour_.pause);
}

void HeartbeatPhone::OnBytes(const uint8_t *data, size_t size, Link &link) {
    std::lock_guard hold(mutex_);
    for (size_t i = 0; i < size; ++i) {
        // mode_ is tested for presence, so even a 0x00 mode byte makes every later byte a
        // violation with no answer.
        if (mode_) {
            link.Record().Violation("byte after the mode byte: " + Journal::Hex(data + i, 1));
            continue;
        }
        mode_ = data[i];
        char note[32];
        std::snprintf(note, sizeof(note), "mode 0x%02x", data[i]);
        link.Record().Note(note);
        link.Send(behaviour_.answer);
    }
}

void HeartbeatPhone::OnDisconnect() { greeting_.Stop(); }

std::optional<uint8_t> HeartbeatPhone::Mode() const {
    std::lock_guard hold(mutex_);
    return mode_;
}

} // namespace vrdn::phonesim
