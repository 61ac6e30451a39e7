#pragma once
// The link over the port library's Port that a loader holds: reads and
// writes with the loader's inactivity limits, port failures turned into
// results and logged, never thrown.

#include "Link.h"
#include "ProtocolLog.h"

class Port;

namespace kestrant {

class PortLink : public Link {
public:
    // port is the loader's own port pointer: it may be taken again later.
    PortLink(Port *const &port, ProtocolLog log) : port_(port), log_(std::move(log)) {}

    int ReadExact(uint8_t *buffer, size_t length) override;
    int WriteAll(const uint8_t *data, size_t length) override;
    int Purge() override;

private:
    Port *const &port_;
    ProtocolLog log_;
};

} // namespace kestrant
