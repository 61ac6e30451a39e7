#pragma once
// A protocol's phone side: a byte-stream state machine written from the
// phone's role. It plugs into any transport (PtyTransport, FakeUsbPhone); the
// transport records the raw bytes, the phone side checks every frame, answers
// through the Link and reports what it rejects with Record().Violation().

#include <cstddef>
#include <cstdint>

#include "phonesim/Link.h"

namespace vrdn::phonesim {

class PhoneSide {
public:
    virtual ~PhoneSide() = default;
    // Once, when the transport is up and before any byte (a phone that talks
    // first sends its greeting here).
    virtual void OnConnect(Link &link) { (void)link; }
    // Bytes from the host, in order, cut into pieces of any size (frames may
    // be split or joined). Never called concurrently with itself.
    virtual void OnBytes(const uint8_t *data, size_t size, Link &link) = 0;
    // The host side went away (pty hang-up, device removal).
    virtual void OnDisconnect() {}
};

} // namespace vrdn::phonesim
