#include "kestrant/LoaderBase.h"

#include "LibraryLog.h"
#include "SettingFields.h"
#include "Timing.h"
#include "halvex/PortManager.h"
#include "ostrel/BaseException.h"

namespace {
constexpr const char *kSource = "LoaderBase";
constexpr const char *kComponent = "LoaderBase";
} // namespace

#define LOADER_LOG(severity, ...)                                                                            \
    kestrant::LogTo(m_pLogger, severity, kSource, __LINE__,                                                  \
                    kestrant::PortPrefix(GetPortNumber(), kComponent), __VA_ARGS__)

LoaderBase::LoaderBase(const Port::PortSetting &setting, ILogger *logger)
    : m_PortSetting(setting), m_pLogger(logger) {}

LoaderBase::~LoaderBase() = default;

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
    const unsigned port = GetPortNumber();
    try {
        m_pPort = PortManager::GetPort(m_PortSetting, m_pLogger);
        if (!m_pPort) {
            return kPortFailed;
        }
        if (m_pPort->IsOpen()) {
            return kPortReady;
        }
        if (m_pPort->Open() == 0) {
            LOADER_LOG(kestrant::kSeverityInfo, "GetPort: Succeed pen the com port %u", port);
            return kPortReady;
        }
        LOADER_LOG(kestrant::kSeverityError, "GetPort: Failed to open the com port %u", port);
        return kPortFailed;
    } catch (...) {
        LOADER_LOG(kestrant::kSeverityError, "GetPort: Exception to open the com port %u", port);
        return kPortFailed;
    }
}

int LoaderBase::ClosePort() {
    if (!m_pPort) {
        return kClosePortFailed;
    }
    const unsigned port = GetPortNumber();
    try {
        if (m_pPort->Clear() != 0) {
            LOADER_LOG(kestrant::kSeverityInfo, "ClosePort: Failed to close the com port %u", port);
            return kClosePortFailed;
        }
        if (m_pPort->Close() == 0) {
            LOADER_LOG(kestrant::kSeverityInfo, "ClosePort: Succeed to close the com port %u", port);
            return 0;
        }
        LOADER_LOG(kestrant::kSeverityInfo, "ClosePort: Failed to close the com port %u", port);
        return kClosePortFailed;
    } catch (...) {
        LOADER_LOG(kestrant::kSeverityError, "ClosePort: Exception to close the com port %u", port);
        return kClosePortFailed;
    }
}

unsigned LoaderBase::GetPortNumber() { return kestrant::SettingPortNumber(m_PortSetting); }

int LoaderBase::GetPortMode() { return kestrant::SettingPortKind(m_PortSetting); }

int LoaderBase::ReadBuffer(unsigned char *buffer, unsigned length) {
    if (!m_pPort) {
        return kReadFailed;
    }
    int result;
    try {
        result =
            m_pPort->ReadComPortWithTimeout(buffer, length, kestrant::ScaledSeconds(kReadTimeoutSeconds));
    } catch (const BaseException &e) {
        result = e.GetErrorCode();
    } catch (...) {
        result = -1;
    }
    if (result == 0) {
        return 0;
    }
    LOADER_LOG(kestrant::kSeverityError, "Failed to read buffer. Error = %d", result);
    return kReadFailed;
}

int LoaderBase::WriteBuffer(const unsigned char *buffer, unsigned length) {
    if (!m_pPort) {
        return kWriteNoPort;
    }
    try {
        return m_pPort->WriteComPortWithTimeout(buffer, length,
                                                kestrant::ScaledSeconds(kWriteTimeoutSeconds)) == 0
                   ? 0
                   : kWriteFailed;
    } catch (...) {
        LOADER_LOG(kestrant::kSeverityError, "Invalid handle. Failed to write buffer.");
        return kWriteFailed;
    }
}

void LoaderBase::RegisterUpdateProgressEventHandler(UpdateProgressEventHandler handler) {
    LOADER_LOG(kestrant::kSeverityVerbose, "Register UpdateProgressEventHandler handler...");
    m_pUpdateProgressEventHandler = handler;
}

void LoaderBase::InterruptPort() {
    if (m_pPort) {
        m_pPort->Interrupt();
    }
}
