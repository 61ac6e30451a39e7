// The loader of the flash-loader protocol: its port, and the message layer
// it hands to the protocol classes over that port.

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

int VrdnKestrant::SendAck(uint16_t id) { return Session().SendAck(id); }

int VrdnKestrant::SendSectorEx(const unsigned char *data, uint32_t length, bool progress,
                               uint32_t &checksum) {
    return Session().SendSector(data, length, progress, checksum);
}

kestrant::MessageSession VrdnKestrant::Session() {
    return kestrant::MessageSession(PortLink(), *m_pCallbacks);
}
