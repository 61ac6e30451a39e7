#pragma once
// A link with no line behind it, for driving a phone side directly: it keeps
// what the phone sends and whether it dropped the connection. Send is for the
// phone side's own thread; Disconnect may come from any thread.

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

#include "phonesim/Journal.h"
#include "phonesim/Link.h"

namespace vrdn::phonesim {

class RecordingLink : public Link {
public:
    void Send(const uint8_t *data, size_t size) override { sent.insert(sent.end(), data, data + size); }
    using Link::Send;
    void Disconnect() override { disconnected = true; }
    Journal &Record() override { return journal; }
    // What the phone sent since the last call.
    std::vector<uint8_t> Take() { return std::exchange(sent, {}); }

    std::vector<uint8_t> sent;
    std::atomic<bool> disconnected{false};
    Journal journal;
};

} // namespace vrdn::phonesim
