#pragma once
// The flash-loader message layer over a link: whole messages in one write,
// fixed-length replies in one read, sectors in pieces with progress reports.

#include <cstddef>
#include <cstdint>
#include <initializer_list>

#include "Link.h"
#include "ProtocolCallbacks.h"

namespace kestrant {

class MessageSession {
public:
    // One write of a sector's bytes.
    static constexpr uint32_t kPieceSize = 0x10000;

    MessageSession(Link &link, const ProtocolCallbacks &callbacks) : link_(link), callbacks_(callbacks) {}

    int Send(uint16_t id, uint8_t flags, std::initializer_list<uint32_t> params);
    int SendAck(uint16_t id);
    // A bare command byte in a 4-byte word.
    int SendCommand(uint8_t command);
    // Bytes as they are, in one write.
    int SendBytes(const uint8_t *data, uint32_t length);
    // Exactly length bytes; the reply is zeroed first, so a failed read holds none.
    int ReadReply(uint8_t *reply, unsigned length);
    // Exactly length bytes of data as they come.
    int ReadBytes(uint8_t *data, size_t length) { return link_.ReadExact(data, length); }
    // The sector in pieces; checksum is the byte sum of what went out.
    int SendSector(const uint8_t *data, uint32_t length, bool progress, uint32_t &checksum);

    const ProtocolLog &Log() const { return callbacks_.log; }

private:
    Link &link_;
    const ProtocolCallbacks &callbacks_;
};

} // namespace kestrant
