/*
 * Lists USB devices and opens them through libusb. It describes each device by bus, port path and
 * descriptor IDs, and reads the serial from sysfs without opening the device. Open finds the
 * listed device that WinusbPath::Matches accepts, walks its active configuration for the first
 * vendor-class interface, then opens the device and claims that interface. The returned Handle
 * serves bulk IN reads from a per-endpoint surplus buffer, so reads can be asked for in whole
 * packets. Backend and handles share one libusb context, which is ended only when the last of them
 * is destroyed.
 */
#include "vrdn/platform/libusb_backend.h"

#include <algorithm>
#include <climits>
#include <fstream>
#include <libusb.h>
#include <map>

#include "vrdn/platform/winusb_path.h"

namespace vrdn::platform {

namespace {

// Deepest port path read per device; a deeper device gets an empty path from Describe.
constexpr int kMaxPortDepth = 8;
constexpr const char *kSysUsbDevices = "/sys/bus/usb/devices/";

// The second argument 1 also drops the list's reference on each device, so a libusb_device taken
// from the list is valid only while the list lives.
struct DeviceListDeleter {
    void operator()(libusb_device **list) const { libusb_free_device_list(list, 1); }
};
using DeviceList = std::unique_ptr<libusb_device *, DeviceListDeleter>;
struct ConfigDeleter {
    void operator()(libusb_config_descriptor *config) const { libusb_free_config_descriptor(config); }
};

// The serial number as sysfs shows it: reading it through libusb would need
// the device opened.
std::string SysfsSerial(const UsbDeviceInfo &info) {
    // No port path means no sysfs name can be built, so the serial is left empty.
    if (info.portPath.empty()) {
        return {};
    }
    // Bus 1 with ports {2, 3} gives "1-2.3", read from /sys/bus/usb/devices/1-2.3/serial; a
    // missing file makes getline fail and the serial stays empty.
    std::string name = std::to_string(info.bus) + "-";
    for (size_t i = 0; i < info.portPath.size(); ++i) {
        if (i > 0) {
            name += '.';
        }
        name += std::to_string(info.portPath[i]);
    }
    std::ifstream in(kSysUsbDevices + name + "/serial");
    std::string serial;
    std::getline(in, serial);
    return serial;
}

// Fills *info from the descriptor and topology; false only when the device descriptor cannot be
// read, and then the device is left out of any listing.
bool Describe(libusb_device *device, UsbDeviceInfo *info) {
    libusb_device_descriptor descriptor{};
    if (libusb_get_device_descriptor(device, &descriptor) != LIBUSB_SUCCESS) {
        return false;
    }
    uint8_t ports[kMaxPortDepth];
    const int depth = libusb_get_port_numbers(device, ports, kMaxPortDepth);
    info->bus = libusb_get_bus_number(device);
    // A negative depth (an error, such as a path deeper than kMaxPortDepth) becomes an empty port
    // path.
    info->portPath.assign(ports, ports + std::max(depth, 0));
    info->vendorId = descriptor.idVendor;
    info->productId = descriptor.idProduct;
    info->bcdDevice = descriptor.bcdDevice;
    info->serial = SysfsSerial(*info);
    return true;
}

} // namespace

// Shared by the backend and every Handle, so libusb_exit runs only after the last of them is gone.
struct LibusbBackend::Context {
    libusb_context *context = nullptr;
    ~Context() {
        if (context) {
            libusb_exit(context);
        }
    }
};

// One claimed interface with its endpoint list fixed at open time, plus the IN bytes received
// beyond what earlier reads asked for.
class LibusbBackend::Handle : public UsbDeviceHandle {
public:
    Handle(std::shared_ptr<Context> context, libusb_device_handle *handle, int interfaceNumber,
           std::vector<UsbEndpointInfo> endpoints)
        : context_(std::move(context)), handle_(handle), interface_(interfaceNumber),
          endpoints_(std::move(endpoints)) {}

    // The interface is released before the handle is closed, because releasing needs the open
    // handle.
    ~Handle() override {
        libusb_release_interface(handle_, interface_);
        libusb_close(handle_);
    }

    size_t EndpointCount() const override { return endpoints_.size(); }

    bool QueryEndpoint(size_t index, UsbEndpointInfo *info) const override {
        if (index >= endpoints_.size()) {
            return false;
        }
        *info = endpoints_[index];
        return true;
    }

    // Clearing a stall is done by the caller on kErrorPipe.
    bool SetAutoClearStall(uint8_t) override { return true; }

    int BulkTransfer(uint8_t endpoint, uint8_t *data, size_t length, size_t *transferred,
                     unsigned timeoutMs) override {
        *transferred = 0;
        // Caps the request so it fits in an int, and so the round-up to whole packets below cannot
        // overflow int.
        const int limited = static_cast<int>(std::min<size_t>(length, INT_MAX / 2));
        // OUT transfers go straight to libusb; only IN endpoints keep a surplus.
        if (!(endpoint & usb::kEndpointDirIn)) {
            int done = 0;
            const int rc = libusb_bulk_transfer(handle_, endpoint, data, limited, &done, timeoutMs);
            *transferred = static_cast<size_t>(std::max(done, 0));
            return rc;
        }
        // Created empty on the first read of an endpoint.
        auto &surplus = surplus_[endpoint];
        // Leftover bytes are returned without a new transfer, even when there are fewer than
        // length.
        if (!surplus.empty()) {
            const size_t count = std::min(length, surplus.size());
            std::copy_n(surplus.begin(), count, data);
            surplus.erase(surplus.begin(), surplus.begin() + static_cast<long>(count));
            *transferred = count;
            return usb::kSuccess;
        }
        // Ask for whole packets: a shorter buffer makes libusb fail with
        // OVERFLOW and drop the packet. What does not fit waits here.
        const size_t packet = std::max<size_t>(PacketSize(endpoint), 1);
        // Example: length 10 with 64-byte packets asks for 64; if 64 arrive, 10 are copied out and
        // 54 stay in the surplus for the next reads.
        const size_t request = (static_cast<size_t>(limited) + packet - 1) / packet * packet;
        std::vector<uint8_t> buffer(request);
        int done = 0;
        const int rc = libusb_bulk_transfer(handle_, endpoint, buffer.data(), static_cast<int>(request),
                                            &done, timeoutMs);
        const size_t got = static_cast<size_t>(std::max(done, 0));
        const size_t count = std::min(got, length);
        std::copy_n(buffer.begin(), count, data);
        // Whatever arrived is kept even when rc is an error, such as a time-out after a partial
        // transfer.
        surplus.insert(surplus.end(), buffer.begin() + static_cast<long>(count),
                       buffer.begin() + static_cast<long>(got));
        *transferred = count;
        return rc;
    }

    int ControlTransfer(uint8_t requestType, uint8_t request, uint16_t value, uint16_t index, uint8_t *data,
                        uint16_t length, unsigned timeoutMs) override {
        return libusb_control_transfer(handle_, requestType, request, value, index, data, length, timeoutMs);
    }

    int ClearHalt(uint8_t endpoint) override { return libusb_clear_halt(handle_, endpoint); }

private:
    // 0 for an endpoint not in the list, which BulkTransfer turns into a packet of 1, so no
    // rounding.
    uint16_t PacketSize(uint8_t endpoint) const {
        for (const auto &info : endpoints_) {
            if (info.address == endpoint) {
                return info.maxPacketSize;
            }
        }
        return 0;
    }

    std::shared_ptr<Context> context_;
    libusb_device_handle *handle_;
    int interface_;
    std::vector<UsbEndpointInfo> endpoints_;
    std::map<uint8_t, std::vector<uint8_t>> surplus_;
};

// A failed libusb_init leaves the context null: IsReady is then false, ListDevices returns empty
// and Open returns kErrorOther.
LibusbBackend::LibusbBackend() : context_(std::make_shared<Context>()) {
    if (libusb_init(&context_->context) != LIBUSB_SUCCESS) {
        context_->context = nullptr;
    }
}

LibusbBackend::~LibusbBackend() = default;

bool LibusbBackend::IsReady() const { return context_->context != nullptr; }

// Devices that Describe cannot read are skipped, not reported.
std::vector<UsbDeviceInfo> LibusbBackend::ListDevices() {
    std::vector<UsbDeviceInfo> devices;
    if (!IsReady()) {
        return devices;
    }
    libusb_device **raw = nullptr;
    const ssize_t count = libusb_get_device_list(context_->context, &raw);
    if (count < 0) {
        return devices;
    }
    DeviceList list(raw);
    for (ssize_t i = 0; i < count; ++i) {
        UsbDeviceInfo info;
        if (Describe(list.get()[i], &info)) {
            devices.push_back(std::move(info));
        }
    }
    return devices;
}

namespace {

// Lists the devices into *list and finds which among them: kSuccess with
// *device set (valid while *list lives), the listing's error, or
// kErrorNotFound.
int FindListed(libusb_context *context, const UsbDeviceInfo &which, DeviceList *list,
               libusb_device **device) {
    // The first listed device that matches wins; the list is moved into *list so the device
    // pointer outlives this call.
    libusb_device **raw = nullptr;
    const ssize_t count = libusb_get_device_list(context, &raw);
    if (count < 0) {
        return static_cast<int>(count);
    }
    list->reset(raw);
    for (ssize_t i = 0; i < count; ++i) {
        UsbDeviceInfo info;
        if (Describe(raw[i], &info) && WinusbPath::Matches(which, info)) {
            *device = raw[i];
            return usb::kSuccess;
        }
    }
    return usb::kErrorNotFound;
}

// Takes the first interface whose alternate setting 0 has the vendor class and copies that
// setting's endpoints; kErrorNotFound when none has it.
int WalkInterface(libusb_device *device, int *interfaceNumber, std::vector<UsbEndpointInfo> *endpoints) {
    libusb_config_descriptor *rawConfig = nullptr;
    const int rc = libusb_get_active_config_descriptor(device, &rawConfig);
    if (rc != LIBUSB_SUCCESS) {
        return rc;
    }
    std::unique_ptr<libusb_config_descriptor, ConfigDeleter> config(rawConfig);
    for (int i = 0; i < config->bNumInterfaces; ++i) {
        const libusb_interface &item = config->interface[i];
        if (item.num_altsetting < 1 || item.altsetting[0].bInterfaceClass != usb::kVendorClass) {
            continue;
        }
        const libusb_interface_descriptor &setting = item.altsetting[0];
        *interfaceNumber = setting.bInterfaceNumber;
        endpoints->clear();
        for (int e = 0; e < setting.bNumEndpoints; ++e) {
            const libusb_endpoint_descriptor &ep = setting.endpoint[e];
            endpoints->push_back({ep.bEndpointAddress, ep.bmAttributes, ep.wMaxPacketSize});
        }
        return usb::kSuccess;
    }
    return usb::kErrorNotFound;
}

} // namespace

// Interface number and endpoints of a present device without opening it; the list, and so the
// device, lives only until this returns.
int LibusbBackend::DescribeInterface(const UsbDeviceInfo &which, int *interfaceNumber,
                                     std::vector<UsbEndpointInfo> *endpoints) {
    if (!IsReady()) {
        return usb::kErrorOther;
    }
    DeviceList list;
    libusb_device *device = nullptr;
    const int rc = FindListed(context_->context, which, &list, &device);
    return rc == usb::kSuccess ? WalkInterface(device, interfaceNumber, endpoints) : rc;
}

// Finds, describes, opens and claims in that order; any failing step returns its code and leaves
// *handle untouched.
int LibusbBackend::Open(const UsbDeviceInfo &which, std::unique_ptr<UsbDeviceHandle> *handle) {
    if (!IsReady()) {
        return usb::kErrorOther;
    }
    DeviceList list;
    libusb_device *device = nullptr;
    int rc = FindListed(context_->context, which, &list, &device);
    if (rc != usb::kSuccess) {
        return rc;
    }
    int interfaceNumber = -1;
    std::vector<UsbEndpointInfo> endpoints;
    rc = WalkInterface(device, &interfaceNumber, &endpoints);
    if (rc != usb::kSuccess) {
        return rc;
    }
    libusb_device_handle *opened = nullptr;
    rc = libusb_open(device, &opened);
    if (rc != LIBUSB_SUCCESS) {
        return rc;
    }
    // Lets libusb detach a kernel driver bound to the interface when it is claimed.
    libusb_set_auto_detach_kernel_driver(opened, 1);
    rc = libusb_claim_interface(opened, interfaceNumber);
    if (rc != LIBUSB_SUCCESS) {
        // The opened device is closed here because no Handle yet owns it.
        libusb_close(opened);
        return rc;
    }
    *handle = std::make_unique<Handle>(context_, opened, interfaceNumber, std::move(endpoints));
    return usb::kSuccess;
}

} // namespace vrdn::platform
