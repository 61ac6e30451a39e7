/*
 * A loader for the phone's boot ROM. Each preloader flash builds a fresh BootRomProtocol from this
 * loader's port link, callbacks, port number and stop flag, and hands the call on. Every other
 * loader operation is expanded by the macro into a body that returns kNotOffered.
 */
#include "kestrant/BootROM.h"

#include "ProtocolCallbacks.h"
#include "kestrant/BootRomProtocol.h"

namespace {
constexpr const char *kSource = "BootROM";
constexpr const char *kComponent = "ROM";
} // namespace

BootROM::BootROM(const Port::PortSetting &setting, ILogger *logger) : LoaderBase(setting, logger) {
    bool exception = false;
    // If the port cannot be acquired, this is only logged and the object is still built; the
    // exception flag picks which text is written.
    if (!AcquirePort(exception)) {
        const kestrant::ProtocolCallbacks callbacks = Callbacks(kSource, kComponent);
        PROTOCOL_LOG(callbacks.log, kSeverityError,
                     exception ? "Exception at PortManager::GetPort" : "Failed at PortManager::GetPort");
    }
}

BootROM::~BootROM() = default;

int BootROM::FlashPreloaderImage(uint32_t address, const std::string &file, uint32_t flags) {
    BootRomProtocol protocol(PortLink(), Callbacks(kSource, kComponent), GetPortNumber(), m_pStop);
    return protocol.FlashPreloaderImage(address, file, flags);
}

int BootROM::FlashPreloaderImageV2(const std::string &file, uint32_t address, uint32_t flags) {
    BootRomProtocol protocol(PortLink(), Callbacks(kSource, kComponent), GetPortNumber(), m_pStop);
    return protocol.FlashPreloaderImageV2(file, address, flags);
}

// The boot ROM offers none of the loader interface's protocol operations.
#define KESTRANT_NOT_OFFERED(name, parameters)                                                               \
    int BootROM::name parameters { return kNotOffered; }
KESTRANT_LOADER_OPERATIONS(KESTRANT_NOT_OFFERED)
#undef KESTRANT_NOT_OFFERED
