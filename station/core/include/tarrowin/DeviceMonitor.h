#pragma once
// The port library's device manager as the station uses it, so tests can
// stand in for it.

#include "halvex/DeviceManager.h"
#include "halvex/Port.h"
#include "ostrel/ILogger.h"

namespace tarrowin {

class IDeviceMonitor {
public:
    virtual ~IDeviceMonitor() = default;
    // Gets the device manager; may throw PortException. True when one is held.
    virtual bool Acquire(Port::PortSetting &setting, ILogger *logger) = 0;
    virtual bool Held() const = 0;
    virtual void Register(RemoveableDeviceEventHandler handler) = 0;
    virtual void Unregister() = 0;
    virtual void Release() = 0;
};

class HalvexDeviceMonitor : public IDeviceMonitor {
public:
    bool Acquire(Port::PortSetting &setting, ILogger *logger) override;
    bool Held() const override { return manager_ != nullptr; }
    void Register(RemoveableDeviceEventHandler handler) override;
    void Unregister() override;
    void Release() override;

private:
    DeviceManager *manager_ = nullptr;
};

} // namespace tarrowin
