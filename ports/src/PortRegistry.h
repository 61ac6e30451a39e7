#pragma once
// The port registry: one Port per port number and kind, created on demand,
// handed to every caller, closed and deleted on release. Guarded by the
// port-manager lock.

#include <memory>
#include <mutex>
#include <vector>

#include "LogLine.h"
#include "halvex/Port.h"

class ILogger;

namespace halvex::detail {

class SerialDeviceList;
class WinusbMapping;

class PortRegistry {
public:
    PortRegistry(std::mutex &lock, LoggerSlot &logger, SerialDeviceList &serial, WinusbMapping &mapping)
        : m_lock(lock), m_logger(logger), m_serial(serial), m_mapping(mapping) {}

    // The shared port of a setting, created when absent; null when the
    // device is not there or the kind is neither COM nor WinUSB.
    Port *Get(const Port::PortSetting &setting, ILogger *logger);
    // Get that never hands out a port somebody holds: when the registry has
    // one for the number and kind, null with *held set.
    Port *GetUnheld(const Port::PortSetting &setting, ILogger *logger, bool *held);
    void Release(Port *port);
    void ReleaseAll();

private:
    Port *Acquire(const Port::PortSetting &setting, ILogger *logger, bool onlyUnheld, bool *held);
    Port *Find(int kind, int number) const;
    std::unique_ptr<Port> Create(const Port::PortSetting &setting, ILogger *logger,
                                 const std::string &path) const;

    std::mutex &m_lock;
    LoggerSlot &m_logger;
    SerialDeviceList &m_serial;
    WinusbMapping &m_mapping;
    // In order of creation.
    std::vector<std::unique_ptr<Port>> m_ports;
};

} // namespace halvex::detail
