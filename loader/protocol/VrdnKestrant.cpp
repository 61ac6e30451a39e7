// The loader of the flash-loader protocol: its port, and the message layer
// it hands to the session over that port.

#include "kestrant/VrdnKestrant.h"

#include "MessageSession.h"
#include "VrdnKestrantLog.h"
#include "VrdnKestrantSupport.h"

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
    return Session().Send(id, flags, params);
}

int VrdnKestrant::SendAck(uint16_t id) { return Session().SendAck(id); }

int VrdnKestrant::SendCommand(uint8_t command) { return Session().SendCommand(command); }

int VrdnKestrant::ReadReply(unsigned char *reply, unsigned length) {
    return Session().ReadReply(reply, length);
}

int VrdnKestrant::SendSectorEx(const unsigned char *data, uint32_t length, bool progress,
                               uint32_t &checksum) {
    return Session().SendSector(data, length, progress, checksum);
}

kestrant::MessageSession VrdnKestrant::Session() {
    return kestrant::MessageSession(PortLink(), *m_pCallbacks);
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
