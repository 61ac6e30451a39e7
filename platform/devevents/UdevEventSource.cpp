/*
 * Delivers device events one at a time through Wait and WaitFor, from a udev netlink monitor and,
 * for ports, an inotify watch of the COM folder. Start creates the wake-up eventfd and the udev
 * context. Register then adds a monitor filter per device class and records what is already
 * present, so only later changes are announced and removals of present devices still resolve.
 * WaitFor polls without holding the mutex, turns what arrives into queued events and hands them
 * out in order. Quit sets a flag and writes the eventfd to wake WaitFor.
 */
#include "vrdn/platform/udev_event_source.h"

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdlib>
#include <deque>
#include <poll.h>
#include <strings.h>
#include <sys/eventfd.h>
#include <unistd.h>
#include <vector>

#include "../com/UdevHandle.h"
#include "ComFolderWatch.h"
#include "vrdn/platform/com_namespace.h"
#include "vrdn/platform/winusb_path.h"

namespace vrdn::platform {

namespace {

constexpr const char *kTty = "tty";
constexpr const char *kUsb = "usb";
constexpr const char *kUsbInterface = "usb_interface";
constexpr const char *kUsbDevice = "usb_device";
constexpr const char *kVendorClassText = "ff";

bool SameClass(const std::string &a, const std::string &b) {
    // The comparison ignores case, and an empty first argument never matches.
    return !a.empty() && strcasecmp(a.c_str(), b.c_str()) == 0;
}

unsigned long ParseNumber(const std::string &text, int base) {
    // Empty text gives 0; otherwise strtoul reads the leading number in the given base, 16 for the
    // USB id attributes.
    return text.empty() ? 0 : std::strtoul(text.c_str(), nullptr, base);
}

} // namespace

struct UdevEventSource::Impl {
    DeviceEventConfig config;
    std::mutex mutex;
    // Cleared by Unregister; while false, WaitFor discards queued events instead of returning
    // them.
    bool registered = false;
    bool quit = false;
    int eventFd = -1;
    detail::UdevPtr udev;
    detail::UdevMonitorPtr monitor;
    // True once receiving is enabled, and only then is the monitor socket polled.
    bool monitorEnabled = false;
    bool watchTty = false;
    bool watchUsb = false;
    bool watchUsbDevices = false;
    detail::ComFolderWatch folder;
    // Set once the folder watch has started, so a second ports registration does not restart it.
    bool folderActive = false;
    std::map<std::string, std::string> ttyNames; // syspath -> "COMn"
    std::map<std::string, std::string> usbPaths; // syspath -> WinUSB path
    std::set<std::string> announced;             // names present, announced once
    // Events already converted but not yet handed out by WaitFor, oldest first.
    std::deque<DeviceEvent> pending;

    // Needs the udev context from Start. The monitor is created with the first filter. Once
    // receiving is enabled, later filters take effect only through udev_monitor_filter_update.
    bool AddFilter(const char *subsystem, const char *devtype) {
        if (!udev) {
            return false;
        }
        if (!monitor) {
            monitor.reset(udev_monitor_new_from_netlink(udev.get(), "udev"));
            if (!monitor) {
                return false;
            }
        }
        if (udev_monitor_filter_add_match_subsystem_devtype(monitor.get(), subsystem, devtype) < 0) {
            return false;
        }
        if (monitorEnabled) {
            return udev_monitor_filter_update(monitor.get()) >= 0;
        }
        monitorEnabled = udev_monitor_enable_receiving(monitor.get()) >= 0;
        return monitorEnabled;
    }

    // The WinUSB path of a vendor-class interface of a phone; empty for any
    // other interface.
    std::string InterfacePath(udev_device *interface) const {
        if (detail::UdevAttribute(interface, "bInterfaceClass") != kVendorClassText) {
            return {};
        }
        udev_device *parent = udev_device_get_parent_with_subsystem_devtype(interface, kUsb, kUsbDevice);
        // idVendor is hex text, compared numerically with the configured vendor id.
        if (!parent || ParseNumber(detail::UdevAttribute(parent, "idVendor"), 16) != config.vendorId) {
            return {};
        }
        UsbDeviceInfo info;
        info.vendorId = config.vendorId;
        info.productId = static_cast<uint16_t>(ParseNumber(detail::UdevAttribute(parent, "idProduct"), 16));
        info.bcdDevice = static_cast<uint16_t>(ParseNumber(detail::UdevAttribute(parent, "bcdDevice"), 16));
        info.bus = static_cast<uint8_t>(ParseNumber(detail::UdevAttribute(parent, "busnum"), 10));
        info.serial = detail::UdevAttribute(parent, "serial");
        const std::string devpath = detail::UdevAttribute(parent, "devpath");
        // A dot is appended so the last number is flushed. Example: devpath "1.4.2" gives portPath
        // {1, 4, 2}.
        unsigned port = 0;
        for (const char c : devpath + ".") {
            if (std::isdigit(static_cast<unsigned char>(c))) {
                port = port * 10 + static_cast<unsigned>(c - '0');
            } else if (c == '.') {
                info.portPath.push_back(static_cast<uint8_t>(port));
                port = 0;
            }
        }
        return WinusbPath::Compose(info, config.interfaceClass);
    }

    // Interfaces present at the start are remembered, not announced, so their
    // removals resolve.
    void RememberPresentInterfaces() {
        detail::UdevEnumeratePtr walk(udev_enumerate_new(udev.get()));
        if (!walk) {
            return;
        }
        // Each interface is recorded under its syspath because a later remove event carries the
        // same syspath.
        udev_enumerate_add_match_subsystem(walk.get(), kUsb);
        udev_enumerate_add_match_property(walk.get(), "DEVTYPE", kUsbInterface);
        udev_enumerate_scan_devices(walk.get());
        udev_list_entry *item = nullptr;
        udev_list_entry_foreach(item, udev_enumerate_get_list_entry(walk.get())) {
            detail::UdevDevicePtr device(
                udev_device_new_from_syspath(udev.get(), udev_list_entry_get_name(item)));
            const std::string path = device ? InterfacePath(device.get()) : "";
            if (!path.empty()) {
                usbPaths[udev_device_get_syspath(device.get())] = path;
                announced.insert(path);
            }
        }
    }

    void RememberPresentPorts() {
        for (const auto &entry : ComNamespace::List()) {
            const std::string name = ComNamespace::NameOf(entry.number);
            announced.insert(name);
            // This tty's syspath is what a later remove event carries, so the name can be resolved
            // then.
            const auto device = detail::UdevCharDevice(udev.get(), entry.devnum);
            if (device) {
                ttyNames[udev_device_get_syspath(device.get())] = name;
            }
        }
    }

    void HandleUdev(udev_device *device) {
        const char *actionText = udev_device_get_action(device);
        const char *subsystemText = udev_device_get_subsystem(device);
        const char *syspathText = udev_device_get_syspath(device);
        if (!actionText || !subsystemText || !syspathText) {
            return;
        }
        const std::string action = actionText;
        const std::string subsystem = subsystemText;
        const std::string syspath = syspathText;
        const bool add = action == "add";
        // Only add and remove change what is present, so other actions are ignored.
        if (!add && action != "remove") {
            return;
        }
        if (subsystem == kTty && watchTty) {
            if (add) {
                const int number = ComNamespace::NumberOfDevnum(udev_device_get_devnum(device));
                if (number == 0) {
                    return; // not one of our ports
                }
                const std::string name = ComNamespace::NameOf(number);
                ttyNames[syspath] = name;
                // The insert fails if the folder watch already announced this name, so a port seen
                // by both sources arrives once.
                if (announced.insert(name).second) {
                    pending.push_back({DeviceEvent::Kind::PortArrival, name});
                }
                return;
            }
            // A remove is matched by the syspath recorded at add or registration, and a tty never
            // recorded is ignored.
            const auto found = ttyNames.find(syspath);
            if (found != ttyNames.end()) {
                if (announced.erase(found->second) > 0) {
                    pending.push_back({DeviceEvent::Kind::PortRemoval, found->second});
                }
                ttyNames.erase(found);
            }
            return;
        }
        const char *devtype = udev_device_get_devtype(device);
        if (subsystem == kUsb && devtype && std::string(devtype) == kUsbDevice) {
            // USB device events are neither deduplicated nor tracked: each add and remove passes
            // through with its sysname.
            if (watchUsbDevices) {
                const char *name = udev_device_get_sysname(device);
                pending.push_back(
                    {add ? DeviceEvent::Kind::UsbDeviceArrival : DeviceEvent::Kind::UsbDeviceRemoval,
                     name ? name : ""});
            }
            return;
        }
        // Anything left must be a usb_interface event, and interface watching must be registered.
        if (subsystem != kUsb || !devtype || std::string(devtype) != kUsbInterface || !watchUsb) {
            return;
        }
        if (add) {
            // Interfaces of other vendors or classes give an empty path and are dropped.
            const std::string path = InterfacePath(device);
            if (path.empty()) {
                return;
            }
            usbPaths[syspath] = path;
            if (announced.insert(path).second) {
                pending.push_back({DeviceEvent::Kind::InterfaceArrival, path});
            }
            return;
        }
        const auto found = usbPaths.find(syspath);
        if (found != usbPaths.end()) {
            if (announced.erase(found->second) > 0) {
                pending.push_back({DeviceEvent::Kind::InterfaceRemoval, found->second});
            }
            usbPaths.erase(found);
        }
    }
};

UdevEventSource::UdevEventSource(DeviceEventConfig config) : impl_(std::make_unique<Impl>()) {
    impl_->config = std::move(config);
}

UdevEventSource::~UdevEventSource() {
    if (impl_->eventFd >= 0) {
        close(impl_->eventFd);
    }
}

bool UdevEventSource::Start() {
    std::lock_guard lock(impl_->mutex);
    // A restart clears the quit flag and drains the counter left by an earlier Quit, which would
    // otherwise make every poll return at once.
    impl_->quit = false;
    if (impl_->eventFd < 0) {
        impl_->eventFd = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
        if (impl_->eventFd < 0) {
            return false;
        }
    } else {
        uint64_t drained = 0;
        while (read(impl_->eventFd, &drained, sizeof(drained)) > 0) {
        }
    }
    if (!impl_->udev) {
        impl_->udev.reset(udev_new());
    }
    return true;
}

bool UdevEventSource::Register(const std::string &classGuid) {
    std::lock_guard lock(impl_->mutex);
    Impl &s = *impl_;
    // The null class asks for nothing and always succeeds.
    if (SameClass(classGuid, kNullClass)) {
        return true;
    }
    if (SameClass(classGuid, kPortsClass)) {
        // Either the udev tty filter or the folder watch is enough, and the call fails only when
        // neither works. watchTty follows the udev result alone.
        const bool udevOk = s.AddFilter(kTty, nullptr);
        if (!s.folderActive) {
            // Folder entries present now go into announced without being announced.
            s.folderActive = s.folder.Start(ComNamespace::Directory(), s.announced);
        }
        if (!udevOk && !s.folderActive) {
            return false;
        }
        s.watchTty = udevOk;
        s.RememberPresentPorts();
        s.registered = true;
        return true;
    }
    if (SameClass(classGuid, kUsbDeviceClass)) {
        if (!s.AddFilter(kUsb, kUsbDevice)) {
            return false;
        }
        s.watchUsbDevices = true;
        s.registered = true;
        return true;
    }
    if (SameClass(classGuid, s.config.interfaceClass)) {
        if (!s.AddFilter(kUsb, kUsbInterface)) {
            return false;
        }
        s.watchUsb = true;
        // Present interfaces are listed after the filter is in place, so an interface added in
        // between is also seen by the monitor, and announced drops the duplicate.
        s.RememberPresentInterfaces();
        s.registered = true;
        return true;
    }
    // Other classes carry nothing this tool set listens to.
    return true;
}

void UdevEventSource::Unregister() {
    std::lock_guard lock(impl_->mutex);
    // Only delivery stops: filters, watches and tracked state stay, and WaitFor keeps draining and
    // discarding events.
    impl_->registered = false;
}

// With no timeout, WaitFor returns only for an event or on quit, so false means quit.
bool UdevEventSource::Wait(DeviceEvent *event) { return WaitFor(event, -1) == WaitResult::Event; }

DeviceEventSource::WaitResult UdevEventSource::WaitFor(DeviceEvent *event, int timeoutMs) {
    Impl &s = *impl_;
    const auto deadline =
        std::chrono::steady_clock::now() + std::chrono::milliseconds(std::max(timeoutMs, 0));
    for (;;) {
        std::vector<pollfd> fds;
        int timeout = -1;
        {
            std::lock_guard lock(s.mutex);
            if (s.quit || s.eventFd < 0) {
                return WaitResult::Quit;
            }
            // Queued events come first. With timeoutMs 0, a queued event is returned; otherwise
            // the deadline check below returns Timeout before any poll.
            if (!s.pending.empty()) {
                *event = s.pending.front();
                s.pending.pop_front();
                if (s.registered) {
                    return WaitResult::Event;
                }
                continue;
            }
            // The eventfd is polled only so that Quit can wake this call, and it is never read
            // here.
            fds.push_back({s.eventFd, POLLIN, 0});
            if (s.monitorEnabled) {
                fds.push_back({udev_monitor_get_fd(s.monitor.get()), POLLIN, 0});
            }
            if (s.folderActive) {
                fds.push_back({s.folder.Descriptor(), POLLIN, 0});
                // While the COM folder is missing, poll wakes every second so Drain can retry the
                // watch.
                timeout = s.folder.PollTimeoutMs();
            }
        }
        if (timeoutMs >= 0) {
            const auto left =
                std::chrono::ceil<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
            if (left.count() <= 0) {
                return WaitResult::Timeout;
            }
            timeout = timeout < 0 ? static_cast<int>(left.count())
                                  : std::min(timeout, static_cast<int>(left.count()));
        }
        // The mutex is not held during poll, so Quit can take it and wake this call. An
        // interrupted poll just loops.
        if (poll(fds.data(), fds.size(), timeout) < 0 && errno != EINTR) {
            return WaitResult::Quit;
        }
        std::lock_guard lock(s.mutex);
        if (s.quit) {
            return WaitResult::Quit;
        }
        if (s.monitorEnabled) {
            // Drain every queued device: the monitor socket holds many.
            while (true) {
                pollfd p{udev_monitor_get_fd(s.monitor.get()), POLLIN, 0};
                // A zero-timeout poll checks for another queued device, so receiving never blocks.
                if (poll(&p, 1, 0) <= 0) {
                    break;
                }
                detail::UdevDevicePtr device(udev_monitor_receive_device(s.monitor.get()));
                if (!device) {
                    break;
                }
                s.HandleUdev(device.get());
            }
        }
        if (s.folderActive) {
            std::vector<DeviceEvent> found;
            // Folder events use the same announced set as the udev handler, then join the queue.
            s.folder.Drain(found, s.announced);
            s.pending.insert(s.pending.end(), found.begin(), found.end());
        }
    }
}

void UdevEventSource::Quit() {
    std::lock_guard lock(impl_->mutex);
    impl_->quit = true;
    if (impl_->eventFd >= 0) {
        const uint64_t one = 1;
        // The write only wakes a waiting poll; WaitFor acts on the quit flag.
        [[maybe_unused]] const ssize_t written = write(impl_->eventFd, &one, sizeof(one));
    }
}

} // namespace vrdn::platform
