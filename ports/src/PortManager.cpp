// The exported registry calls: each acts on the library's default owners.

#include "halvex/PortManager.h"

#include <cstdio>
#include <dlfcn.h>

#include "PortLibrary.h"
#include "brinmor/VersionInfo.h"
#include "ostrel/ILogger.h"
#include "vrdn/platform/dynlib.h"

using halvex::detail::PortLibrary;

// ReleaseAllPorts closes this handle with dlclose and sets it to null, so a later call does not
// close it again.
void *PortManager::m_handle = nullptr;

namespace {
constexpr unsigned kVersionSize = 64;
} // namespace

PortManager::PortManager() = default;

// Destroying any PortManager releases every port in the default registry, not only the ports this
// object obtained.
PortManager::~PortManager() { ReleaseAllPorts(); }

// Assignment leaves the target unchanged and returns it.
PortManager &PortManager::operator=(const PortManager &) { return *this; }

Port *PortManager::GetPort(const Port::PortSetting &setting, ILogger *logger) {
    return PortLibrary::Default().Registry().Get(setting, logger);
}

void PortManager::ReleasePort(Port *port) { PortLibrary::Default().Registry().Release(port); }

// Ports are released before the handle is closed.
void PortManager::ReleaseAllPorts() {
    PortLibrary::Default().Registry().ReleaseAll();
    if (m_handle) {
        dlclose(m_handle);
        m_handle = nullptr;
    }
}

bool PortManager::IsPortAlive(int number) { return PortLibrary::Default().SerialDevices().IsAlive(number); }

int PortManager::EnumerateSerialDevices() { return PortLibrary::Default().SerialDevices().Enumerate(); }

int PortManager::CountSerialDevices(Port::DevInfo *raw, int n) {
    return PortLibrary::Default().SerialDevices().Rebuild(raw, n);
}

char *PortManager::GetSerialPortFriendlyName(int number) {
    return PortLibrary::Default().SerialDevices().FriendlyName(number);
}

bool PortManager::GetSerialDeviceList(Port::DevInfo *list, int capacity, int *count) {
    return PortLibrary::Default().SerialDevices().CopyOut(list, capacity, count);
}

int PortManager::ScanGpibInstruments() { return PortLibrary::Default().Gpib().Scan(); }

bool PortManager::GetGpibInstruments(Port::DevInfo *list, int capacity, int *count) {
    // Always scans again before copying; no earlier scan's result is reused.
    return PortLibrary::Default().Gpib().CopyOut(list, capacity, count);
}

unsigned PortManager::GetMappingNum(const char *path) {
    return PortLibrary::Default().Mapping().NumberOf(path);
}

bool PortManager::GetWinusbList() { return PortLibrary::Default().Mapping().Load(); }

bool PortManager::UpdateWinusbList() { return PortLibrary::Default().Mapping().Save(); }

long PortManager::GetDllVersion(char *out, unsigned size) {
    if (!out) {
        // A null buffer is logged and fails; a non-null buffer with size 0 succeeds and writes
        // nothing.
        halvex::detail::LogLine(PortLibrary::Default().Logger(), Severity::Error, "PortManager",
                                "%s null parameter.", "PortManager::GetDllVersion");
        return PortResult::Fail;
    }
    char version[kVersionSize] = {};
    // The module is found from the address of GetPort, so the version is that of the binary
    // holding this code, whichever program loaded it.
    VersionInfo::GetVersion(vrdn::platform::ModuleOf(reinterpret_cast<const void *>(&PortManager::GetPort)),
                            version, kVersionSize, "FileVersion");
    // At most size - 1 characters and the NUL.
    if (size > 0) {
        std::snprintf(out, size, "%s", version);
    }
    return PortResult::Ok;
}
