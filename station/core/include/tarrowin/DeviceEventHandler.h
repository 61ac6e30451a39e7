#pragma once
// The station's device-change handler: arrivals, removals and the boot-ROM
// and program-mode reports of the port library drive each slot's state.

#include "halvex/DeviceManager.h"
#include "tarrowin/JobStarter.h"
#include "tarrowin/StationState.h"

namespace tarrowin {

class DeviceEventHandler {
public:
    DeviceEventHandler(StationState &station, IJobLauncher &launcher);
    ~DeviceEventHandler();

    // The process's handler, for the port library's function pointer.
    static DeviceEventHandler *Current();

    void OnNewDeviceDetected(int port, DeviceInfoWord word);

private:
    void ShowArrivalInConfiguration(int port, DeviceInfoWord word);

    StationState &station_;
    IJobLauncher &launcher_;
    DeviceEventHandler *previous_ = nullptr;
};

// RemoveableDeviceEventHandler: user data (ignored), port, word, flag (ignored).
void OnNewDeviceDetected(void *userData, int port, DeviceInfoWord *word, bool flag);

} // namespace tarrowin
