/*
 * Null-tolerant lookups over libudev: a missing device, property or attribute becomes an empty
 * string, and a character device is found by number into an owning pointer.
 */
#include "UdevHandle.h"

namespace vrdn::platform::detail {

std::string UdevProperty(udev_device *device, const char *name) {
    const char *value = device ? udev_device_get_property_value(device, name) : nullptr;
    return value ? value : "";
}

std::string UdevAttribute(udev_device *device, const char *name) {
    const char *value = device ? udev_device_get_sysattr_value(device, name) : nullptr;
    return value ? value : "";
}

UdevDevicePtr UdevCharDevice(udev *context, dev_t devnum) {
    if (!context) {
        return nullptr;
    }
    return UdevDevicePtr(udev_device_new_from_devnum(context, 'c', devnum));
}

} // namespace vrdn::platform::detail
