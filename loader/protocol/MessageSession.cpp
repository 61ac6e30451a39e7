#include "MessageSession.h"

#include <algorithm>

#include "ByteSum.h"
#include "PieceSender.h"
#include "kestrant/OutgoingMessage.h"

namespace kestrant {

int MessageSession::Send(uint16_t id, uint8_t flags, std::initializer_list<uint32_t> params) {
    const OutgoingMessage message(id, flags, params);
    return link_.WriteAll(message.Data(), message.Size());
}

int MessageSession::SendAck(uint16_t id) {
    const OutgoingMessage ack = OutgoingMessage::Ack(id);
    return link_.WriteAll(ack.Data(), ack.Size());
}

int MessageSession::SendCommand(uint8_t command) {
    const uint8_t bytes[4] = {command, 0, 0, 0};
    return link_.WriteAll(bytes, sizeof bytes);
}

int MessageSession::SendBytes(const uint8_t *data, uint32_t length) { return link_.WriteAll(data, length); }

int MessageSession::ReadReply(uint8_t *reply, unsigned length) {
    std::fill(reply, reply + length, 0);
    return link_.ReadExact(reply, length);
}

int MessageSession::SendSector(const uint8_t *data, uint32_t length, bool progress, uint32_t &checksum) {
    // Each piece is summed once it is written, while the line still holds
    // bytes for the phone, rather than the whole sector before the first.
    checksum = 0;
    return PieceSender(link_, callbacks_, kPieceSize)
        .Send(data, length, progress, [&checksum](const uint8_t *piece, uint32_t bytes) {
            checksum = (checksum + Sum8(piece, bytes)) & 0xFF;
        });
}

} // namespace kestrant
