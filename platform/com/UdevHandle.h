#pragma once
// Small owners of libudev objects, so every path unrefs what it took.

#include <libudev.h>
#include <memory>
#include <string>
#include <sys/types.h>

namespace vrdn::platform::detail {

struct UdevDeleter {
    void operator()(udev *u) const { udev_unref(u); }
    void operator()(udev_device *d) const { udev_device_unref(d); }
    void operator()(udev_enumerate *e) const { udev_enumerate_unref(e); }
    void operator()(udev_monitor *m) const { udev_monitor_unref(m); }
};
using UdevPtr = std::unique_ptr<udev, UdevDeleter>;
using UdevDevicePtr = std::unique_ptr<udev_device, UdevDeleter>;
using UdevEnumeratePtr = std::unique_ptr<udev_enumerate, UdevDeleter>;
using UdevMonitorPtr = std::unique_ptr<udev_monitor, UdevDeleter>;

// A property of a device; empty when missing.
std::string UdevProperty(udev_device *device, const char *name);
// A sysfs attribute of a device; empty when missing.
std::string UdevAttribute(udev_device *device, const char *name);
// The character device with this number; null when udev does not know it.
UdevDevicePtr UdevCharDevice(udev *context, dev_t devnum);

} // namespace vrdn::platform::detail
