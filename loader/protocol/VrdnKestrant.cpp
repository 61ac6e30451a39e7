// The message layer of the flash-loader protocol: whole messages in one write,
// fixed-length replies in one read, sectors in pieces with progress reports.

#include "kestrant/VrdnKestrant.h"

#include <algorithm>

#include "Link.h"
#include "PieceSender.h"
#include "VrdnKestrantLog.h"
#include "VrdnKestrantSupport.h"
#include "kestrant/OutgoingMessage.h"

VrdnKestrant::VrdnKestrant(const Port::PortSetting &setting, ILogger *logger)
    : LoaderBase(setting, logger),
      m_pCallbacks(std::make_unique<kestrant::ProtocolCallbacks>(Callbacks("Kestrant", "Kestrant"))) {
    bool exception = false;
    if (!AcquirePort(exception)) {
        KESTRANT_LOG(kSeverityFatal,
                     exception ? "Exception at PortManager::GetPort" : "Failed at PortManager::GetPort");
    }
}

VrdnKestrant::~VrdnKestrant() = default;

int VrdnKestrant::SendMessage(uint16_t id, uint8_t flags, std::initializer_list<uint32_t> params) {
    const OutgoingMessage message(id, flags, params);
    return PortLink().WriteAll(message.Data(), message.Size());
}

int VrdnKestrant::SendAck(uint16_t id) {
    const OutgoingMessage ack = OutgoingMessage::Ack(id);
    return PortLink().WriteAll(ack.Data(), ack.Size());
}

int VrdnKestrant::SendCommand(uint8_t command) {
    const unsigned char bytes[4] = {command, 0, 0, 0};
    return PortLink().WriteAll(bytes, sizeof bytes);
}

int VrdnKestrant::ReadReply(unsigned char *reply, unsigned length) {
    std::fill(reply, reply + length, 0);
    return PortLink().ReadExact(reply, length);
}

int VrdnKestrant::SendSectorEx(const unsigned char *data, uint32_t length, bool progress,
                               uint32_t &checksum) {
    // Each piece is summed once it is written, while the line still holds
    // bytes for the phone, rather than the whole sector before the first.
    checksum = 0;
    return kestrant::PieceSender(PortLink(), *m_pCallbacks, kPieceSize)
        .Send(data, length, progress, [&checksum](const uint8_t *piece, uint32_t bytes) {
            checksum = (checksum + kestrant::Sum8(piece, bytes)) & 0xFF;
        });
}

uint16_t VrdnKestrant::IdFor(uint16_t id, uint64_t decidingAddress) {
    return decidingAddress >= kSectorFormFrom ? static_cast<uint16_t>(kSectorFormMark | id) : id;
}

uint32_t VrdnKestrant::AddressParam(uint64_t address, uint64_t decidingAddress) {
    return static_cast<uint32_t>(decidingAddress >= kSectorFormFrom ? address >> kSectorShift : address);
}

uint32_t VrdnKestrant::LargestSector() const {
    return m_dwLargestSectorSize ? m_dwLargestSectorSize : kDefaultLargestSector;
}
