#pragma once
// The boot device of a phone on a COM port (boot ROM or program). Linux has
// no counterpart of the phone driver's query, so the revision (bcdDevice) of
// the tty's USB parent stands in: "020x" gives x - 2, "0001" gives 0, and
// anything else, or no USB parent, gives 0 (boot ROM).

#include <string>

#include "vrdn/platform/export.h"

namespace vrdn::platform {

class VRDN_PLATFORM_API BootDeviceProbe {
public:
    // name: "COMn" or a device path.
    static int ComBootDevice(const std::string &name);
    // The value of a revision text of four hex digits by the rule above.
    static int FromRevision(const std::string &bcdDevice);
};

namespace testing {
// Answers ComBootDevice for "COMn" with value for the whole process
// (the simulated phone's mode); a negative value removes the answer.
VRDN_PLATFORM_API void SetComBootDevice(const std::string &comName, int value);
VRDN_PLATFORM_API void ClearComBootDevices();
} // namespace testing

} // namespace vrdn::platform
