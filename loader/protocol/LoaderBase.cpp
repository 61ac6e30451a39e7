/*
 * Base of the loaders. It holds the port setting, the logger, the port and a PortLink, and turns
 * the port library's exceptions into result codes. ReadBuffer and WriteBuffer pass their calls to
 * the link unchanged. Callbacks bundles the progress and log hooks that the protocol classes use.
 */
#include "kestrant/LoaderBase.h"

#include "PortLink.h"
#include "ProtocolCallbacks.h"
#include "SettingFields.h"
#include "halvex/PortManager.h"

// Link results are returned from ReadBuffer and WriteBuffer as they are, so the two sets of
// numbers must match.
static_assert(kestrant::Link::kNoPort == LoaderBase::kWriteNoPort &&
                  kestrant::Link::kWriteFailed == LoaderBase::kWriteFailed &&
                  kestrant::Link::kReadFailed == LoaderBase::kReadFailed,
              "a link's results are the loader interface's");

namespace {
constexpr const char *kSource = "LoaderBase";
constexpr const char *kComponent = "LoaderBase";
} // namespace

LoaderBase::LoaderBase(const Port::PortSetting &setting, ILogger *logger)
    : m_PortSetting(setting), m_pLogger(logger),
      m_pLink(std::make_unique<kestrant::PortLink>(
          m_pPort,
          kestrant::ProtocolLog(logger, kSource, kestrant::SettingPortNumber(setting), kComponent))) {}

LoaderBase::~LoaderBase() = default;

kestrant::Link &LoaderBase::PortLink() { return *m_pLink; }

kestrant::ProtocolCallbacks LoaderBase::Callbacks(const char *source, const char *component) {
    kestrant::ProtocolCallbacks callbacks;
    // The handler is looked up at every piece: it may be registered later.
    callbacks.progress = [this](unsigned bytes) {
        if (m_pUpdateProgressEventHandler)
            m_pUpdateProgressEventHandler(static_cast<int>(GetPortNumber()), bytes);
    };
    callbacks.log = kestrant::ProtocolLog(m_pLogger, source, GetPortNumber(), component);
    return callbacks;
}

// Only looks the port up and does not open it. The flag tells a thrown exception apart from a port
// that was simply not found.
bool LoaderBase::AcquirePort(bool &exception) {
    exception = false;
    try {
        m_pPort = PortManager::GetPort(m_PortSetting, m_pLogger);
    } catch (...) {
        m_pPort = nullptr;
        exception = true;
    }
    return m_pPort != nullptr;
}

int LoaderBase::GetPort() {
    const kestrant::ProtocolLog log(m_pLogger, kSource, GetPortNumber(), kComponent);
    const unsigned port = GetPortNumber();
    try {
        m_pPort = PortManager::GetPort(m_PortSetting, m_pLogger);
        if (!m_pPort) {
            return kPortFailed;
        }
        // A port that is already open is reported ready without being opened again.
        if (m_pPort->IsOpen()) {
            return kPortReady;
        }
        if (m_pPort->Open() == 0) {
            PROTOCOL_LOG(log, kSeverityInfo, "GetPort: Succeed pen the com port %u", port);
            return kPortReady;
        }
        PROTOCOL_LOG(log, kSeverityError, "GetPort: Failed to open the com port %u", port);
        return kPortFailed;
    } catch (...) {
        PROTOCOL_LOG(log, kSeverityError, "GetPort: Exception to open the com port %u", port);
        return kPortFailed;
    }
}

int LoaderBase::ClosePort() {
    // With no port there is nothing to close, and the failure is not logged.
    if (!m_pPort) {
        return kClosePortFailed;
    }
    const kestrant::ProtocolLog log(m_pLogger, kSource, GetPortNumber(), kComponent);
    const unsigned port = GetPortNumber();
    try {
        // Pending data is cleared first. If the clear fails, the port stays open and the call
        // reports failure.
        if (m_pPort->Clear() != 0) {
            PROTOCOL_LOG(log, kSeverityInfo, "ClosePort: Failed to close the com port %u", port);
            return kClosePortFailed;
        }
        if (m_pPort->Close() == 0) {
            PROTOCOL_LOG(log, kSeverityInfo, "ClosePort: Succeed to close the com port %u", port);
            return 0;
        }
        PROTOCOL_LOG(log, kSeverityInfo, "ClosePort: Failed to close the com port %u", port);
        return kClosePortFailed;
    } catch (...) {
        PROTOCOL_LOG(log, kSeverityError, "ClosePort: Exception to close the com port %u", port);
        return kClosePortFailed;
    }
}

unsigned LoaderBase::GetPortNumber() { return kestrant::SettingPortNumber(m_PortSetting); }

int LoaderBase::GetPortMode() { return kestrant::SettingPortKind(m_PortSetting); }

// The link's result is returned unchanged; this relies on the static_assert above.
int LoaderBase::ReadBuffer(unsigned char *buffer, unsigned length) {
    return m_pLink->ReadExact(buffer, length);
}

int LoaderBase::WriteBuffer(const unsigned char *buffer, unsigned length) {
    return m_pLink->WriteAll(buffer, length);
}

void LoaderBase::RegisterUpdateProgressEventHandler(UpdateProgressEventHandler handler) {
    const kestrant::ProtocolLog log(m_pLogger, kSource, GetPortNumber(), kComponent);
    PROTOCOL_LOG(log, kSeverityVerbose, "Register UpdateProgressEventHandler handler...");
    m_pUpdateProgressEventHandler = handler;
}

void LoaderBase::InterruptPort() {
    // Does nothing when no port has been acquired.
    if (m_pPort) {
        m_pPort->Interrupt();
    }
}
