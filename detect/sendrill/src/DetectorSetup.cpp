/*
 * Fills every factory with the machine's own parts. The done event is an eventfd that starts at 0,
 * is closed on exec and gives -1 on failure. doneWait, out and err keep their defaults.
 */
#include "DetectorSetup.h"

#include <sys/eventfd.h>

#include "SysfsUsbTree.h"
#include "TimerfdTickTimer.h"

namespace vrdn::sendrill {

DetectorSetup DetectorSetup::Real() {
    DetectorSetup setup;
    setup.makeEventSource = [] { return platform::MakeDeviceEventSource({}); };
    setup.makeTickTimer = [] { return std::make_unique<TimerfdTickTimer>(); };
    setup.makeUsbTree = [] { return std::make_unique<SysfsUsbTree>("/"); };
    setup.makeDoneEvent = [] { return eventfd(0, EFD_CLOEXEC); };
    setup.startThread = [](std::function<void()> body) { return std::thread(std::move(body)); };
    return setup;
}

} // namespace vrdn::sendrill
