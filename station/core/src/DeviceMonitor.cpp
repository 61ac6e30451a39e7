/*
 * Wraps the device library's device manager: Acquire gets it, Register and Unregister attach the
 * change handler for download devices, and Release gives it back. Every call does nothing while
 * manager_ is null.
 */
#include "tarrowin/DeviceMonitor.h"

namespace tarrowin {

bool HalvexDeviceMonitor::Acquire(Port::PortSetting &setting, ILogger *logger) {
    manager_ = DeviceManager::GetDeviceManager(setting, logger);
    return manager_ != nullptr;
}

void HalvexDeviceMonitor::Register(RemoveableDeviceEventHandler handler) {
    if (manager_) {
        manager_->RegisterDeviceChangeEventHandler(nullptr, handler, Device::Download);
    }
}

void HalvexDeviceMonitor::Unregister() {
    if (manager_) {
        manager_->UnregisterDeviceChangeEventHandler();
    }
}

void HalvexDeviceMonitor::Release() {
    if (manager_) {
        DeviceManager::ReleaseDeviceManager();
        manager_ = nullptr;
    }
}

} // namespace tarrowin
