/*
 * Maps a COM port name to a boot device number taken from the USB bcdDevice revision of the device
 * behind its tty. Tests can preset answers in a process-wide map guarded by one mutex and keyed by
 * the name NameOf rebuilds from the port number. ComBootDevice consults that map before touching
 * the filesystem or udev. Any failure along the way gives the boot ROM value 0.
 */
#include "vrdn/platform/boot_device_probe.h"

#include <cctype>
#include <map>
#include <mutex>
#include <sys/stat.h>

#include "../com/UdevHandle.h"
#include "vrdn/platform/com_namespace.h"

namespace vrdn::platform {

namespace {

constexpr int kBootRom = 0;
constexpr int kRevisionBase = 202;
constexpr const char *kRevisionPrefix = "020";
constexpr const char *kBootRomRevision = "0001";

std::mutex &AnswersMutex() {
    static std::mutex mutex;
    return mutex;
}

std::map<std::string, int> &Answers() {
    static std::map<std::string, int> answers;
    return answers;
}

} // namespace

int BootDeviceProbe::FromRevision(const std::string &bcdDevice) {
    // Only four-character revisions are read, and "0001" or anything not shaped like "020" plus a
    // digit gives 0. Example: "0204" gives 200 + 4 - 202 = 2.
    if (bcdDevice.size() != 4) {
        return kBootRom;
    }
    if (bcdDevice == kBootRomRevision) {
        return kBootRom;
    }
    if (bcdDevice.compare(0, 3, kRevisionPrefix) == 0 &&
        std::isdigit(static_cast<unsigned char>(bcdDevice[3]))) {
        // The revision read as a decimal number, less 202.
        return 200 + (bcdDevice[3] - '0') - kRevisionBase;
    }
    return kBootRom;
}

int BootDeviceProbe::ComBootDevice(const std::string &name) {
    const int number = ComNamespace::ParseName(name);
    // ParseName gives 0 for a name it does not accept, which skips the preset answers. The lookup
    // key is the name rebuilt from the number, the same key SetComBootDevice stores under.
    if (number != 0) {
        std::lock_guard lock(AnswersMutex());
        const auto found = Answers().find(ComNamespace::NameOf(number));
        if (found != Answers().end()) {
            return found->second;
        }
    }
    const auto path = ComNamespace::Resolve(name);
    struct stat st {};
    // The resolved path must be a character device, because its device number is what finds the
    // tty in udev. The revision then comes from the nearest usb_device ancestor.
    if (!path || stat(path->c_str(), &st) != 0 || !S_ISCHR(st.st_mode)) {
        return kBootRom;
    }
    detail::UdevPtr context(udev_new());
    const auto tty = detail::UdevCharDevice(context.get(), st.st_rdev);
    if (!tty) {
        return kBootRom;
    }
    udev_device *parent = udev_device_get_parent_with_subsystem_devtype(tty.get(), "usb", "usb_device");
    return parent ? FromRevision(detail::UdevAttribute(parent, "bcdDevice")) : kBootRom;
}

namespace testing {
void SetComBootDevice(const std::string &comName, int value) {
    const int number = ComNamespace::ParseName(comName);
    if (number == 0) {
        return;
    }
    std::lock_guard lock(AnswersMutex());
    // A negative value removes the preset, so the real probe runs again for that port.
    if (value < 0) {
        Answers().erase(ComNamespace::NameOf(number));
    } else {
        Answers()[ComNamespace::NameOf(number)] = value;
    }
}

void ClearComBootDevices() {
    std::lock_guard lock(AnswersMutex());
    Answers().clear();
}
} // namespace testing

} // namespace vrdn::platform
