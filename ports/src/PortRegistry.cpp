/*
 * Keeps at most one port per kind and number in a vector of owning pointers, guarded by a mutex
 * that the registry borrows from its owner. Get and GetUnheld both go through Acquire. Acquire
 * checks the number and asks the serial device list or the WinUSB mapping whether the device is
 * present. It then returns the listed port, or builds a SerialPort or WinusbPort through Create.
 * Release and ReleaseAll close and destroy ports under the same lock, and each step logs to the
 * logger last handed to Acquire.
 */
#include "PortRegistry.h"

#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>

#include "SerialDeviceList.h"
#include "WinusbMapping.h"
#include "halvex/PortException.h"
#include "halvex/SerialPort.h"
#include "halvex/WinusbPort.h"
#include "ostrel/ILogger.h"

namespace halvex::detail {

namespace {

constexpr const char *kSource = "PortManager";

// Keeps only the pointer bits that fit in unsigned; the value is used solely for the %08x in log
// lines.
unsigned Address(const void *pointer) { return static_cast<unsigned>(reinterpret_cast<uintptr_t>(pointer)); }

// Called after the lock is dropped, with the count taken while it was held, so the message reports
// the size right after this insertion; a count of 1 picks the singular wording.
void LogCreated(ILogger *logger, int number, bool com, const Port *port, size_t count) {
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

} // namespace

// Linear scan returning the first port of the given kind and number; callers hold m_lock, since
// the vector is read here without locking.
Port *PortRegistry::Find(int kind, int number) const {
    const auto found = std::find_if(m_ports.begin(), m_ports.end(), [kind, number](const auto &port) {
        return port->GetPortType() == kind && port->GetPortNumber() == number;
    });
    return found == m_ports.end() ? nullptr : found->get();
}

// Only bad_alloc is turned into a PortException; exceptions the port constructors throw
// themselves, such as SerialPort's wrong-type check, pass out unchanged. path is used only on the
// WinUSB branch.
std::unique_ptr<Port> PortRegistry::Create(const Port::PortSetting &setting, ILogger *logger,
                                           const std::string &path) const {
    if (setting.portKind == Port::kKindCom) {
        try {
            return std::make_unique<SerialPort>(setting, logger);
        } catch (const std::bad_alloc &) {
            throw PortException("Failed to open the COM port!");
        }
    }
    WinusbDeviceRecord record;
    record.mappingNumber = setting.portNumber;
    // Copies at most kPathSize - 1 characters, so the copy never writes the last byte of
    // devicePath; a path longer than that keeps only its first kPathSize - 1 characters.
    const size_t copied = std::min<size_t>(path.size(), WinusbDeviceRecord::kPathSize - 1);
    std::copy_n(path.begin(), copied, record.devicePath);
    try {
        return std::make_unique<WinusbPort>(record, logger);
    } catch (const std::bad_alloc &) {
        throw PortException("Failed to open the USBport!");
    }
}

// Everything from validation to insertion runs under m_lock, so two callers asking for the same
// kind and number get the same object. The presence checks come before Find, so a listed port is
// not handed out while its device is missing.
Port *PortRegistry::Acquire(const Port::PortSetting &setting, ILogger *logger, bool onlyUnheld, bool *held) {
    std::unique_lock lock(m_lock);
    // Stored in the shared slot, so Release and the device lists log to the most recent caller's
    // logger.
    m_logger = logger;
    const int number = setting.portNumber;
    const bool com = setting.portKind == Port::kKindCom;
    std::string path;
    if (com) {
        // Only COM numbers are range-checked; an out-of-range number throws, while a missing
        // device just gives null.
        if (number < 1 || number > 255) {
            throw PortException("Invalid port number!");
        }
        LogLine(logger, Severity::Verbose, kSource,
                "[Port%d]PortManager->Get COM Port: port_number = %d, baudrate = %d.", number, number,
                setting.baudRate);
        // Enumerate refreshes the device list; -1 (list unreadable) and 0 (no devices) both end
        // here.
        if (m_serial.Enumerate() <= 0) {
            LogLine(logger, Severity::Error, kSource,
                    "[Port%d]PortManager->No serial port/device available now. Please open deivce manager to "
                    "verify.",
                    number);
            return nullptr;
        }
        if (!m_serial.IsAlive(number)) {
            LogLine(logger, Severity::Info, kSource,
                    "[Port%d]PortManager->GetPort() Error: The comport %d is not available.", number, number);
            return nullptr;
        }
    } else if (setting.portKind == Port::kKindWinusb) {
        const auto mapped = m_mapping.PathOf(number);
        if (!mapped) {
            LogLine(logger, Severity::Info, kSource,
                    "[Port%d]PortManager->GetPort() Error: The USBport is not available.", number);
            return nullptr;
        }
        path = *mapped;
    } else {
        return nullptr;
    }
    // A port already in the registry is reused; GetUnheld gets null with *held set instead.
    if (Port *found = Find(setting.portKind, number)) {
        if (onlyUnheld) {
            *held = true;
            return nullptr;
        }
        LogLine(logger, Severity::Verbose, kSource,
                "[Port%d]PortManager->Found the port in the PortManager port 0x%08x.", number,
                Address(found));
        return found;
    }
    // If Create throws, nothing is pushed and the unique_lock releases the mutex during unwinding.
    m_ports.push_back(Create(setting, logger, path));
    Port *created = m_ports.back().get();
    const size_t count = m_ports.size();
    lock.unlock();
    LogCreated(logger, number, com, created, count);
    return created;
}

Port *PortRegistry::Get(const Port::PortSetting &setting, ILogger *logger) {
    bool held = false;
    // held is a throwaway: onlyUnheld is false, so Acquire never writes it.
    return Acquire(setting, logger, false, &held);
}

Port *PortRegistry::GetUnheld(const Port::PortSetting &setting, ILogger *logger, bool *held) {
    *held = false;
    // *held was cleared first, so every outcome other than an existing port leaves it false.
    return Acquire(setting, logger, true, held);
}

void PortRegistry::Release(Port *port) {
    ILogger *logger = m_logger;
    std::unique_lock lock(m_lock);
    const auto found = std::find_if(m_ports.begin(), m_ports.end(),
                                    [port](const auto &listed) { return listed.get() == port; });
    // An unknown pointer is reported by throwing ReleaseFailed, and the registry is left
    // unchanged.
    if (found == m_ports.end()) {
        lock.unlock();
        // The pointer may already be gone: nothing is asked of it.
        LogLine(logger, Severity::Verbose, kSource, "[PortNA]PortManager->into Release port");
        LogLine(logger, Severity::Info, kSource,
                "[PortNA]PortManager->Release port failed. Not found the port in the PortManager");
        throw PortException("Failed to release the COM port!", PortResult::ReleaseFailed);
    }
    const int number = port->GetPortNumber();
    LogLine(logger, Severity::Verbose, kSource, "[Port%d]PortManager->into Release port", number);
    // The owning pointer is moved out before erasing. Closing the port and destroying it (when
    // owned leaves scope, before the lock does) both happen with m_lock held.
    std::unique_ptr<Port> owned = std::move(*found);
    m_ports.erase(found);
    if (owned->IsOpen()) {
        owned->Close();
    }
    LogLine(logger, Severity::Info, kSource, "[Port%d]PortManager->Release port.", number);
    // Only the old address is logged; port is not dereferenced after its number was read.
    LogLine(logger, Severity::Verbose, kSource, "[Port%d]PortManager->Delete port:0x%08x", number,
            Address(port));
}

// Closes each open port, destroys it, then empties the vector, all under m_lock and without log
// lines.
void PortRegistry::ReleaseAll() {
    std::lock_guard lock(m_lock);
    for (auto &port : m_ports) {
        if (port->IsOpen()) {
            port->Close();
        }
        port.reset();
    }
    m_ports.clear();
}

} // namespace halvex::detail
