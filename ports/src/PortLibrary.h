#pragma once
// What the port library keeps for the whole process: its logger, its locks
// (taken in the order device manager -> port manager -> serial count) and one
// owner per list. The exported PortManager statics act on the default one.

#include <mutex>

#include "GpibScan.h"
#include "LogLine.h"
#include "PortRegistry.h"
#include "SerialDeviceList.h"
#include "WinusbMapping.h"

namespace halvex::detail {

class PortLibrary {
public:
    PortLibrary();
    PortLibrary(const PortLibrary &) = delete;
    PortLibrary &operator=(const PortLibrary &) = delete;

    // Never destroyed: the threads of a device manager nobody released may
    // still use it while the process ends, and ports still held then are left
    // to the system, since closing them would log through loggers their
    // owners may have released.
    static PortLibrary &Default();

    ILogger *Logger() const { return m_logger; }
    void SetLogger(ILogger *logger) { m_logger = logger; }
    std::recursive_mutex &DeviceManagerLock() { return m_deviceManagerLock; }
    PortRegistry &Registry() { return m_registry; }
    SerialDeviceList &SerialDevices() { return m_serialDevices; }
    WinusbMapping &Mapping() { return m_mapping; }
    GpibScan &Gpib() { return m_gpib; }

private:
    std::recursive_mutex m_deviceManagerLock;
    std::mutex m_portManagerLock;
    LoggerSlot m_logger{nullptr};
    SerialDeviceList m_serialDevices;
    WinusbMapping m_mapping;
    GpibScan m_gpib;
    PortRegistry m_registry;
};

} // namespace halvex::detail
