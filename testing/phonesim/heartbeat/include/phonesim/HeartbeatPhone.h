#pragma once
// A phone that announces itself with heartbeat bytes and answers one mode
// byte: the mode-setting program's partner. It greets once the host has
// set up its line, takes exactly one mode byte and sends its answer.

#include <chrono>
#include <cstdint>
#include <mutex>
#include <optional>
#include <vector>

#include "phonesim/GreetingThread.h"
#include "phonesim/PhoneSide.h"

namespace vrdn::phonesim {

class HeartbeatPhone : public PhoneSide {
public:
    static constexpr uint8_t kHeartbeat = 0x77;

    struct Behaviour {
        // Sent once the host's line is raw (0x77, or other bytes for a wrong
        // heartbeat; empty for a phone that does not greet).
        std::vector<uint8_t> greeting{kHeartbeat};
        // Sent after the mode byte (0x77: the phone is in download mode).
        std::vector<uint8_t> answer{kHeartbeat};
        std::chrono::milliseconds pause{150};
    };

    explicit HeartbeatPhone(Behaviour behaviour);

    void OnConnect(Link &link) override;
    void OnBytes(const uint8_t *data, size_t size, Link &link) override;
    void OnDisconnect() override;

    // The mode byte the host sent, if any.
    std::optional<uint8_t> Mode() const;

private:
    Behaviour behaviour_;
    GreetingThread greeting_;
    mutable std::mutex mutex_;
    std::optional<uint8_t> mode_;
};

} // namespace vrdn::phonesim
