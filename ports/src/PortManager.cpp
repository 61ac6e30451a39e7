#include "halvex/PortManager.h"

#include <algorithm>
#include <cstdint>
#include <dlfcn.h>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "LibraryState.h"
#include "MappingList.h"
#include "PortRegistry.h"
#include "halvex/PortException.h"
#include "halvex/SerialPort.h"
#include "halvex/WinusbPort.h"
#include "ostrel/ILogger.h"

using halvex::detail::Library;
using halvex::detail::LogLine;

void *PortManager::m_handle = nullptr;

namespace {

constexpr const char *kSource = "PortManager";

// Ports in order of creation; the registry owns them. It is never destroyed:
// ports still held when the process ends are left to the system, since
// closing them would log through loggers their owners may have released.
std::vector<std::unique_ptr<Port>> &Registry() {
    static auto &ports = *new std::vector<std::unique_ptr<Port>>;
    return ports;
}

unsigned Address(const void *pointer) { return static_cast<unsigned>(reinterpret_cast<uintptr_t>(pointer)); }

Port *Find(int kind, int number) {
    for (const auto &port : Registry()) {
        if (port->GetPortType() == kind && port->GetPortNumber() == number) {
            return port.get();
        }
    }
    return nullptr;
}

void LogCreated(ILogger *logger, int number, bool com, Port *port, size_t count) {
    LogLine(logger, Severity::Verbose, kSource, "[Port%d]PortManager->Create %s:0x%08x.", number,
            com ? "port" : "USBport", Address(port));
    const char *name = com ? "Port" : "USBport";
    if (count == 1) {
        LogLine(logger, Severity::Info, kSource,
                "[Port%d]PortManager->%s %d was created successfully. There is %d port in the PortManager.",
                number, name, number, static_cast<int>(count));
    } else {
        LogLine(logger, Severity::Info, kSource,
                "[Port%d]PortManager->%s %d was created successfully. There are %d ports in the PortManager.",
                number, name, number, static_cast<int>(count));
    }
}

Port *GetPortImpl(const Port::PortSetting &setting, ILogger *logger, bool onlyUnheld, bool *held) {
    std::unique_lock lock(Library().portManagerLock);
    Library().logger = logger;
    const int number = setting.portNumber;
    const bool com = setting.portKind == Port::kKindCom;
    std::optional<std::string> path;
    if (com) {
        if (number < 1 || number > 255) {
            throw PortException("Invalid port number!");
        }
        LogLine(logger, Severity::Verbose, kSource,
                "[Port%d]PortManager->Get COM Port: port_number = %d, baudrate = %d.", number, number,
                setting.baudRate);
        const int present = PortManager::EnumerateSerialDevices();
        if (present <= 0) {
            LogLine(logger, Severity::Error, kSource,
                    "[Port%d]PortManager->No serial port/device available now. Please open deivce manager to "
                    "verify.",
                    number);
            return nullptr;
        }
        if (!PortManager::IsPortAlive(number)) {
            LogLine(logger, Severity::Info, kSource,
                    "[Port%d]PortManager->GetPort() Error: The comport %d is not available.", number, number);
            return nullptr;
        }
    } else if (setting.portKind == Port::kKindWinusb) {
        path = halvex::detail::Mapping().PathOf(number);
        if (!path) {
            LogLine(logger, Severity::Info, kSource,
                    "[Port%d]PortManager->GetPort() Error: The USBport is not available.", number);
            return nullptr;
        }
    } else {
        return nullptr;
    }
    if (Port *found = Find(setting.portKind, number)) {
        if (onlyUnheld) {
            *held = true;
            return nullptr;
        }
        LogLine(logger, Severity::Verbose, kSource,
                "[Port%d]PortManager->Found the port in the PortManager port 0x%08x.", number, Address(found));
        return found;
    }
    if (com) {
        try {
            Registry().push_back(std::make_unique<SerialPort>(setting, logger));
        } catch (const std::bad_alloc &) {
            throw PortException("Failed to open the COM port!");
        }
    } else {
        WinusbDeviceRecord record;
        record.mappingNumber = number;
        const size_t copied = std::min<size_t>(path->size(), WinusbDeviceRecord::kPathSize - 1);
        std::copy_n(path->begin(), copied, record.devicePath);
        try {
            Registry().push_back(std::make_unique<WinusbPort>(record, logger));
        } catch (const std::bad_alloc &) {
            throw PortException("Failed to open the USBport!");
        }
    }
    Port *created = Registry().back().get();
    const size_t count = Registry().size();
    lock.unlock();
    LogCreated(logger, number, com, created, count);
    return created;
}

} // namespace

namespace halvex::detail {

Port *GetUnheldPort(const Port::PortSetting &setting, ILogger *logger, bool *held) {
    *held = false;
    return GetPortImpl(setting, logger, true, held);
}

} // namespace halvex::detail

PortManager::PortManager() = default;

PortManager::~PortManager() { ReleaseAllPorts(); }

PortManager &PortManager::operator=(const PortManager &) { return *this; }

Port *PortManager::GetPort(const Port::PortSetting &setting, ILogger *logger) {
    bool held = false;
    return GetPortImpl(setting, logger, false, &held);
}

void PortManager::ReleasePort(Port *port) {
    ILogger *logger = Library().logger;
    std::unique_lock lock(Library().portManagerLock);
    auto &ports = Registry();
    const auto found = std::find_if(ports.begin(), ports.end(),
                                    [port](const std::unique_ptr<Port> &held) { return held.get() == port; });
    if (found == ports.end()) {
        lock.unlock();
        // The pointer may already be gone: nothing is asked of it.
        LogLine(logger, Severity::Verbose, kSource, "[PortNA]PortManager->into Release port");
        LogLine(logger, Severity::Info, kSource,
                "[PortNA]PortManager->Release port failed. Not found the port in the PortManager");
        throw PortException("Failed to release the COM port!", PortResult::ReleaseFailed);
    }
    const int number = port->GetPortNumber();
    LogLine(logger, Severity::Verbose, kSource, "[Port%d]PortManager->into Release port", number);
    std::unique_ptr<Port> owned = std::move(*found);
    ports.erase(found);
    if (owned->IsOpen()) {
        owned->Close();
    }
    LogLine(logger, Severity::Info, kSource, "[Port%d]PortManager->Release port.", number);
    LogLine(logger, Severity::Verbose, kSource, "[Port%d]PortManager->Delete port:0x%08x", number,
            Address(port));
    owned.reset();
}

void PortManager::ReleaseAllPorts() {
    std::lock_guard lock(Library().portManagerLock);
    for (auto &port : Registry()) {
        if (port->IsOpen()) {
            port->Close();
        }
        port.reset();
    }
    Registry().clear();
    if (m_handle) {
        dlclose(m_handle);
        m_handle = nullptr;
    }
}
