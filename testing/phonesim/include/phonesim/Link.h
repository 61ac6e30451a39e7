#pragma once
// The phone side's way back to the host, whatever carries the bytes (a pty
// published as COMn, or the fake USB bus). Implemented by the transports.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "phonesim/Journal.h"

namespace vrdn::phonesim {

class Link {
public:
    virtual ~Link() = default;
    // Phone -> host. Thread-safe; may be called from OnBytes or any thread.
    virtual void Send(const uint8_t *data, size_t size) = 0;
    void Send(const std::vector<uint8_t> &bytes) { Send(bytes.data(), bytes.size()); }
    void Send(const std::string &text) { Send(reinterpret_cast<const uint8_t *>(text.data()), text.size()); }
    // The phone drops the connection (pty: hang-up; USB: the device leaves).
    virtual void Disconnect() = 0;
    // Where received bytes, violations and notes go.
    virtual Journal &Record() = 0;
};

} // namespace vrdn::phonesim
