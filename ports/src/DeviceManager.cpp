/*
 * Implements the device manager as a lazily created singleton, guarded by a lifecycle mutex and
 * the library's manager lock. The monitor thread registers for port and interface events and
 * passes each one to WindowsEventHandler under the manager lock. That handler reports arrivals and
 * removals at once and starts an arrival thread, ProcessPort for COM or ProcessDevice for WinUSB.
 * Both build a probe word carrying the phone's boot device, and SetUsbDeviceMode turns it into a
 * BootROM or program event, opens the port, queries OTP and runs the handshake before reporting.
 * ReleaseDeviceManager stops events, joins every thread and only then deletes the manager.
 */
#include "halvex/DeviceManager.h"

#include <cctype>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sys/stat.h>

#include "PortLibrary.h"
#include "halvex/PortException.h"
#include "halvex/PortManager.h"
#include "ostrel/ILogger.h"
#include "vrdn/formats/DeviceInfoWord.h"
#include "vrdn/platform/boot_device_probe.h"
#include "vrdn/platform/clock.h"
#include "vrdn/platform/com_namespace.h"
#include "vrdn/platform/device_event_source.h"
#include "vrdn/platform/usb_backend.h"
#include "vrdn/platform/winusb_path.h"

using halvex::detail::PortLibrary;
// The formats class of the word the handler gets (DeviceInfoWord is its plain int).
using InfoWord = vrdn::formats::DeviceInfoWord;
using vrdn::platform::DeviceEvent;

namespace {

constexpr const char *kSource = "DeviceManager";
// Slept while still holding the manager lock after each COM arrival, so the next event is handled
// at least 50 ms later.
constexpr uint32_t kComArrivalPauseMs = 50;
constexpr uint32_t kWinusbModePauseMs = 100;
constexpr uint32_t kAfterHandlerPauseMs = 100;
// Polling interval while another holder keeps the port; the loop runs steps 0 through 50, so at
// most 51 tries about 100 ms apart.
constexpr uint32_t kHeldPortStepMs = 100;
constexpr int kHeldPortSteps = 50; // 5 s
constexpr size_t kOtpAnswerSize = 1024;
constexpr int kOtpCapacity = 255;
constexpr size_t kHandshakeReadSize = 256;
// Written unchanged on each handshake attempt; any successful read afterwards counts as the
// answer.
constexpr unsigned char kHandshake[] = {0x04, 0x00, 0x00, 0x00};
constexpr size_t kHardwareIdPrefix = 17; // "USB\VID_vvvv&PID_"
// Offset of "&REV_" in an upper-cased hardware id: the 17-character prefix plus four product
// digits.
constexpr size_t kRevisionAt = 21;
// Subtracted from the four revision digits: REV_0205 gives 205 - 202 = 3, which SetUsbDeviceMode
// turns into the program event, and REV_0202 gives 0, which becomes BootROM.
constexpr int kRevisionBase = 202;

// The single manager and its count, changed only while both g_lifecycle and the manager lock are
// held.
DeviceManager *g_instance = nullptr;
int g_instanceCount = 0;
// Serialises creation and release, so the manager lock can be dropped while
// threads are joined.
std::mutex g_lifecycle;

static_assert(InfoWord::kPortKindCom == Port::kKindCom && InfoWord::kPortKindWinUsb == Port::kKindWinusb,
              "a port's kind is the word's port kind");

// Raw bits of a formats word, as the plain int the handler takes.
int Word(InfoWord word) { return static_cast<int>(word.Value()); }

// A word with only the removed event set, reported for departures, for COM devices that are not
// phones and after failed handshakes.
const int kRemoved = Word(InfoWord::Compose(InfoWord::kEventRemoved));

// The probe value carries the phone's boot device where the word's event
// goes, until the mode step has turned it into the event.
int Probe(int bootDevice, uint32_t deviceType = 0, bool otpCapable = false) {
    // Example: Probe(3, 4, false) puts 3 in the event bits, 0 as the port kind, the not-asked OTP
    // state and device type 4.
    return Word(InfoWord::Compose(static_cast<uint32_t>(bootDevice), 0,
                                  otpCapable ? InfoWord::kOtpCapable : InfoWord::kOtpNotAsked, deviceType));
}

void Log(int severity, const char *format, ...) __attribute__((format(printf, 2, 3)));
// Writes through whatever logger PortLibrary holds at the time, tagged with this file's source
// name.
void Log(int severity, const char *format, ...) {
    va_list args;
    va_start(args, format);
    halvex::detail::LogLineV(PortLibrary::Default().Logger(), severity, kSource, format, args);
    va_end(args);
}

// Characters go through unsigned char, so bytes above 0x7F never reach toupper as negative values.
std::string Upper(std::string text) {
    for (auto &c : text) {
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    }
    return text;
}

// A product id matched after "&PID_" in an upper-cased WinUSB path, the device type it gives and
// whether the phone is asked for its OTP state.
struct Product {
    const char *id;
    int type;
    bool otp;
};
// Searched in order and the first match wins; a product that is not listed leaves type 0 and no
// OTP query.
constexpr Product kProducts[] = {
    {"E720", 2, true}, {"2132", 1, false}, {"E920", 3, true}, {"EA20", 5, false}, {"EB20", 4, false},
};

} // namespace

// One arrival thread. The thread's lambda shares done and sets it when the work returns, so
// JoinArrivals(true) can reap the thread without blocking.
struct DeviceManager::Arrival {
    std::thread thread;
    std::shared_ptr<std::atomic<bool>> done = std::make_shared<std::atomic<bool>>(false);
};

// Defaults that GetDeviceManager overwrites with the caller's setting right after construction,
// before the monitor thread starts.
DeviceManager::DeviceManager() : m_config(halvex::WinusbConfig::Load()) {
    m_setting.portNumber = 1;
    m_setting.baudRate = 115200;
    m_setting.dataBits = 8;
    m_setting.portKind = 5;
}

DeviceManager::~DeviceManager() = default;

// The lifecycle mutex is taken before the manager lock, in the same order as ReleaseDeviceManager,
// so creation and release never interleave.
DeviceManager *DeviceManager::GetDeviceManager(Port::PortSetting &setting, ILogger *logger) {
    std::lock_guard lifecycle(g_lifecycle);
    halvex::detail::LogLine(logger, Severity::Verbose, kSource, "[PortNA]DM->Get device manager ...");
    std::lock_guard lock(PortLibrary::Default().DeviceManagerLock());
    if (!g_instance) {
        PortLibrary::Default().SetLogger(logger);
        // Unknown or WinUSB kinds need the WinUSB mapping list before any event arrives; a failure
        // throws before a manager exists.
        if (setting.portKind == Port::kKindUnknown || setting.portKind == Port::kKindWinusb) {
            if (!PortManager::GetWinusbList()) {
                Log(Severity::Error, "[PortNA]DM->GetWinusbList fail.");
                throw PortException("[PortNA]DM->Failed to GetWinusbList!");
            }
        }
        g_instance = new DeviceManager();
        {
            // The setting is in place before the monitor thread looks at it.
            std::lock_guard settingLock(g_instance->m_settingLock);
            g_instance->m_setting = setting;
        }
        // The event source is filtered on the configured vendor id and interface class.
        g_instance->m_source = vrdn::platform::MakeDeviceEventSource(
            {g_instance->m_config.vendorId, g_instance->m_config.interfaceClass});
        Log(Severity::Verbose, "[PortNA]DM->Create a thread for monitoring device change events");
        try {
            // The thread holds the raw pointer; ReleaseDeviceManager joins it before deleting the
            // manager.
            g_instance->m_monitor = std::thread([manager = g_instance] { manager->BeginMonitoring(); });
        } catch (const std::system_error &) {
            throw PortException("[PortNA]DM->Failed to create a thread for monitor device change events!");
        }
        g_instanceCount = 1;
    }
    {
        // Each later call replaces the whole setting, including a watched port kind that events
        // may already have narrowed.
        std::lock_guard settingLock(g_instance->m_settingLock);
        g_instance->m_setting = setting;
    }
    return g_instance;
}

void DeviceManager::ReleaseDeviceManager() {
    std::lock_guard lifecycle(g_lifecycle);
    // Releasing when there is no manager returns at once, so repeated calls do nothing.
    if (g_instanceCount == 0 && !g_instance) {
        return;
    }
    Log(Severity::Verbose, "[PortNA]DM->Leave the device manager...");
    DeviceManager *manager = nullptr;
    {
        std::lock_guard lock(PortLibrary::Default().DeviceManagerLock());
        manager = g_instance;
        if (!manager) {
            return;
        }
        // Stop is raised before the source quits, so the monitor loop and any arrival thread that
        // checks m_stop wind down.
        manager->m_stop = true;
        if (manager->m_source) {
            manager->UnRegDevNotification();
            manager->m_source->Quit();
        }
    }
    // Joined without the manager lock: the monitor thread may be waiting for it.
    if (manager->m_monitor.joinable()) {
        manager->m_monitor.join();
    }
    // Waits for every arrival thread, finished or not, so none is still running when the manager
    // is freed.
    manager->JoinArrivals(false);
    std::lock_guard lock(PortLibrary::Default().DeviceManagerLock());
    manager->m_handler = nullptr;
    manager->m_userData = nullptr;
    // The WinUSB list is refreshed only when events had narrowed the watched kind to WinUSB.
    if (manager->WatchedKind() == Port::kKindWinusb) {
        PortManager::UpdateWinusbList();
    }
    PortManager::ReleaseAllPorts();
    g_instanceCount = 0;
    g_instance = nullptr;
    delete manager;
}

void DeviceManager::RegisterDeviceChangeEventHandler(void *userData, RemoveableDeviceEventHandler handler,
                                                     Device::DeviceMode) {
    Log(Severity::Verbose, "[PortNA]DM->Register RemoveableDeviceEventHandler handler...");
    // User data is stored first. Report reads the handler first, so with these sequentially
    // consistent atomics a new handler is never paired with the old user data.
    m_userData = userData;
    m_handler = handler;
}

void DeviceManager::UnregisterDeviceChangeEventHandler() {
    m_handler = nullptr;
    m_userData = nullptr;
}

// Only the handler is kept; the value and the user data are dropped.
void DeviceManager::RegisterSetUartModeEventHandler(SetUartModeEventHandler handler, int, void *) {
    Log(Severity::Verbose, "[PortNA]DM->Register set UART mode progress handler...");
    m_uartHandler = handler;
}

void DeviceManager::UnregisterSetUartModeEventHandler() { m_uartHandler = nullptr; }

void DeviceManager::RegisterGpibDeviceEventHandler(GpibDeviceEventHandler handler) {
    Log(Severity::Verbose, "[PortNA]DM->Register GpibDeviceEventHandler handler...");
    m_gpibHandler = handler;
}

void DeviceManager::Interrupt() {
    Log(Severity::Verbose, "[PortNA]DM->User called interrupt.");
    m_interrupted = true;
}

// Read and written under m_settingLock because GetDeviceManager replaces the setting from another
// thread.
int DeviceManager::WatchedKind() {
    std::lock_guard lock(m_settingLock);
    return m_setting.portKind;
}

void DeviceManager::SetWatchedKind(int kind) {
    std::lock_guard lock(m_settingLock);
    m_setting.portKind = kind;
}

Port::PortSetting DeviceManager::SettingCopy() {
    std::lock_guard lock(m_settingLock);
    return m_setting;
}

// The handler is loaded once, so a concurrent unregister cannot clear it between the check and the
// call; the flag passed is always false.
void DeviceManager::Report(int port, int word) {
    const RemoveableDeviceEventHandler handler = m_handler;
    if (handler && !m_stop) {
        DeviceInfoWord value = word;
        handler(m_userData, port, &value, false);
    }
}

void DeviceManager::BeginMonitoring() {
    // A source that fails to start, or a release that came first, ends the thread without
    // registering anything.
    if (!m_source->Start() || m_stop) {
        return; // no window, no events
    }
    Log(Severity::Info, "[PortNA]DM->Start deviceManager.");
    // The result is ignored: after a failed registration the loop still waits for events.
    RegDevNotification();
    DeviceEvent event;
    // Wait returning false, as after Quit, ends the loop even while m_stop is still clear.
    while (!m_stop && m_source->Wait(&event)) {
        WindowsEventHandler(event);
    }
    Log(Severity::Info, "[PortNA]DM->Shutdown device manager.");
}

bool DeviceManager::RegDevNotification() {
    Log(Severity::Verbose, "[PortNA]DM->Register device event notification");
    // Registered in this order; the first refusal stops the rest and returns false.
    const std::string rows[] = {vrdn::platform::DeviceEventSource::kNullClass,
                                vrdn::platform::DeviceEventSource::kPortsClass,
                                vrdn::platform::DeviceEventSource::kNullClass,
                                vrdn::platform::DeviceEventSource::kNullClass, m_config.interfaceClass};
    for (const auto &row : rows) {
        if (!m_source->Register(row)) {
            Log(Severity::Fatal, "[PortNA]DM->Failed to register device notification.");
            return false;
        }
    }
    return true;
}

bool DeviceManager::UnRegDevNotification() {
    Log(Severity::Verbose, "[PortNA]DM->Unregister device event notification");
    m_source->Unregister();
    return true;
}

void DeviceManager::WindowsEventHandler(const DeviceEvent &event) {
    // The manager lock is held for the whole event, so events are handled one at a time and never
    // during creation or the locked release steps.
    std::lock_guard lock(PortLibrary::Default().DeviceManagerLock());
    if (m_stop) {
        return;
    }
    try {
        // The first COM or matching WinUSB event fixes the watched kind, and events of the other
        // kind are dropped after that. Example: after a COM arrival sets kind 1, every interface
        // event returns at the kind check.
        const int kind = WatchedKind();
        const bool arrival =
            event.kind == DeviceEvent::Kind::PortArrival || event.kind == DeviceEvent::Kind::InterfaceArrival;
        if (event.kind == DeviceEvent::Kind::PortArrival || event.kind == DeviceEvent::Kind::PortRemoval) {
            if (kind != Port::kKindUnknown && kind != Port::kKindCom) {
                return;
            }
            SetWatchedKind(Port::kKindCom);
            const int port = vrdn::platform::ComNamespace::ParseName(event.name);
            if (!arrival) {
                Log(Severity::Info, "[Port%d]DM->Removed an IO device.", port);
                // A removal is reported at once, with no thread.
                Report(port, kRemoved);
                return;
            }
            Log(Severity::Info, "[Port%d]DM->Detect an IO device.", port);
            // The arrival is reported before the probe runs; ProcessPort later sends the mode word
            // or a removal.
            Report(port, Word(InfoWord::Compose(InfoWord::kEventArrived, InfoWord::kPortKindCom)));
            StartArrival([this, port] { ProcessPort(port); });
            vrdn::platform::SleepMs(kComArrivalPauseMs);
            return;
        }
        if (kind != Port::kKindUnknown && kind != Port::kKindWinusb) {
            return;
        }
        Log(Severity::Info,
            arrival ? "[PortNA]DM->Detect an IO device at port: %s"
                    : "[PortNA]DM->Removed an IO device at port: %s.",
            event.name.c_str());
        // Interface events whose name lacks the configured interface class are ignored and leave
        // the watched kind unchanged.
        if (event.name.find(m_config.interfaceClass) == std::string::npos) {
            return;
        }
        SetWatchedKind(Port::kKindWinusb);
        if (arrival) {
            StartArrival([this, path = event.name] { ProcessDevice(path); });
        } else if (m_handler) {
            // A removal is reported under the path's mapping number, and only while a handler is
            // registered.
            Report(static_cast<int>(PortManager::GetMappingNum(event.name.c_str())), kRemoved);
        }
    } catch (...) {
        Log(Severity::Info, "[PortNA]DM->Error when detect an IO device");
    }
}

void DeviceManager::StartArrival(std::function<void()> work) {
    // Finished threads are reaped first, so the list holds only running or just-ended arrivals.
    JoinArrivals(true);
    auto arrival = std::make_unique<Arrival>();
    auto done = arrival->done;
    // The work and the done flag are captured by value, so the thread depends on neither the
    // Arrival nor its list entry.
    arrival->thread = std::thread([work = std::move(work), done] {
        work();
        *done = true;
    });
    // The entry is added after the thread starts; a thread that finishes before this is reaped by
    // a later call.
    std::lock_guard lock(m_arrivalLock);
    m_arrivals.push_back(std::move(arrival));
}

void DeviceManager::JoinArrivals(bool finishedOnly) {
    std::list<std::unique_ptr<Arrival>> finished;
    {
        std::lock_guard lock(m_arrivalLock);
        for (auto it = m_arrivals.begin(); it != m_arrivals.end();) {
            // With finishedOnly false every entry is taken, which is how release waits for threads
            // that are still running.
            if (!finishedOnly || (*it)->done->load()) {
                finished.push_back(std::move(*it));
                it = m_arrivals.erase(it);
            } else {
                ++it;
            }
        }
    }
    // Threads are joined outside the lock, so a long join never blocks StartArrival from adding
    // its entry.
    for (auto &arrival : finished) {
        arrival->thread.join();
    }
}

void DeviceManager::ProcessPort(int port) {
    if (m_stop) {
        return;
    }
    // Enumeration refreshes the friendly names before the lookup; a port no longer listed gives no
    // text and no report.
    PortManager::EnumerateSerialDevices();
    const auto text = PortLibrary::Default().SerialDevices().FriendlyNameCopy(port);
    if (!text) {
        return;
    }
    // A COM device whose name lacks the phone description is reported as removed, withdrawing the
    // arrival already sent.
    if (text->find(kPhoneDescription) == std::string::npos) {
        Report(port, kRemoved);
        return;
    }
    // GetDeviceType returns 0 when the device node is gone, and Probe(0) reaches SetUsbDeviceMode
    // as a BootROM event.
    const int value = GetDeviceType(port);
    const int probe = Probe(value);
    Log(Severity::Info, "[Port%d]DM->***dwDeviceType:%d.", port, probe);
    SetUsbDeviceMode(port, probe);
}

int DeviceManager::GetDeviceType(int port) {
    // The phone's COM device answers only while it is there; a phone gone
    // since the enumeration leaves the value at 0, and nothing is finished.
    const std::string name = vrdn::platform::ComNamespace::NameOf(port);
    const auto path = vrdn::platform::ComNamespace::Resolve(name);
    struct stat st {};
    // Only an existing character device is probed.
    if (!path || stat(path->c_str(), &st) != 0 || !S_ISCHR(st.st_mode)) {
        return 0;
    }
    const int value = vrdn::platform::BootDeviceProbe::ComBootDevice(name);
    Log(Severity::Verbose, "[PortNA]DM->GetDeviceType finished");
    return value;
}

void DeviceManager::ProcessDevice(std::string path) {
    // The path is cut to kMaxPath characters before both the mapping lookup and the product
    // search.
    if (path.size() > static_cast<size_t>(kMaxPath)) {
        path.resize(kMaxPath);
    }
    const std::string upper = Upper(path);
    const int port = static_cast<int>(PortManager::GetMappingNum(path.c_str()));
    // No mapping number, or a release in progress, ends the arrival with nothing reported.
    if (port == 0 || m_stop) {
        return;
    }
    Report(port, Word(InfoWord::Compose(InfoWord::kEventArrived, InfoWord::kPortKindWinUsb)));
    int value = 0;
    // Without a hardware id the arrival stays reported, but no mode word follows.
    if (!GetRegDeviceType(path.c_str(), &value)) {
        return;
    }
    char vendor[8];
    std::snprintf(vendor, sizeof(vendor), "%04X", m_config.vendorId);
    int type = 0;
    bool otp = false;
    for (const auto &product : kProducts) {
        // Example: vendor 0x1234 and a path containing "USB#VID_1234&PID_E920" give type 3 with
        // the OTP query turned on.
        if (upper.find(std::string("USB#VID_") + vendor + "&PID_" + product.id) != std::string::npos) {
            type = product.type;
            otp = product.otp;
            break;
        }
    }
    const int probe = Probe(value, static_cast<uint32_t>(type), otp);
    vrdn::platform::SleepMs(kWinusbModePauseMs);
    SetUsbDeviceMode(port, probe);
}

bool DeviceManager::GetRegDeviceType(const char *path, int *value) {
    // The hardware id is composed from the device's own descriptor: Linux
    // keeps no registry of it.
    const auto wanted = vrdn::platform::WinusbPath::Parse(path);
    std::string hardwareId;
    if (wanted) {
        // The first backend device that matches the parsed path supplies vendor, product and
        // device revision, each as four hex digits.
        for (const auto &device : vrdn::platform::CurrentUsbBackend()->ListDevices()) {
            if (vrdn::platform::WinusbPath::Matches(*wanted, device)) {
                char text[64];
                std::snprintf(text, sizeof(text), "USB\\VID_%04X&PID_%04X&REV_%04X", device.vendorId,
                              device.productId, device.bcdDevice);
                hardwareId = text;
                break;
            }
        }
    }
    if (hardwareId.empty()) {
        Log(Severity::Verbose, "[PortNA]DM->Cannot get USB Hardware ID:%s", path);
        return false;
    }
    Log(Severity::Verbose, "[PortNA]DM->GetDeviceType: reg_key: %s", hardwareId.c_str());
    const std::string id = Upper(hardwareId);
    char prefix[32];
    std::snprintf(prefix, sizeof(prefix), "USB\\VID_%04X&PID_", m_config.vendorId);
    // Both the configured vendor prefix and room for the full "&REV_rrrr" field are required;
    // anything else fails.
    if (id.compare(0, kHardwareIdPrefix, prefix) == 0 && id.size() >= kRevisionAt + 9) {
        // Revisions 0200 to 0209 take their last four digits minus 202, so "&REV_0205" gives 3.
        if (id.compare(kRevisionAt, 8, "&REV_020") == 0) {
            *value = std::atoi(id.substr(id.size() - 4).c_str()) - kRevisionBase;
            return true;
        }
        // Revision 0001 maps straight to boot device 0.
        if (id.compare(kRevisionAt, 9, "&REV_0001") == 0) {
            *value = 0;
            return true;
        }
    }
    Log(Severity::Error, "[PortNA]DM->Cannot get USB Hardware ID:%s", path);
    return false;
}

void DeviceManager::SetUsbDeviceMode(int port, int probe) {
    // At this point the probe's event bits hold the boot device, not an event.
    const InfoWord probeWord(static_cast<uint32_t>(probe));
    // Only the device type and the OTP state go on into the word.
    InfoWord word = InfoWord::Compose(0, 0, probeWord.OtpState(), probeWord.DeviceType());
    const uint32_t bootDevice = probeWord.Event();
    // Boot device 3 becomes the program event and later gets the handshake, and 0 or anything
    // above 5 becomes BootROM. Values 1, 2, 4 and 5 end here with no report.
    if (bootDevice == 3) {
        Log(Severity::Info, "[Port%d]DM->***BootDevice::Boot2NonSecure (205)", port);
        word = word.WithEvent(InfoWord::kEventProgram);
    } else if (bootDevice == 0 || bootDevice > 5) {
        Log(Severity::Info, "[Port%d]DM->***BootDevice::BootROM (202)", port);
        word = word.WithEvent(InfoWord::kEventBootRom);
    } else {
        Log(Severity::Error, "[Port%d]DM->***GetDevType Failed: Can't detect the device type", port);
        return;
    }
    // A copy of the current setting with the port number replaced, so the port opens with the
    // watched kind and line settings.
    Port::PortSetting setting = SettingCopy();
    setting.portNumber = port;
    Port *device = nullptr;
    try {
        // Never a port another holder still uses: wait for its release.
        for (int step = 0; step <= kHeldPortSteps && !m_stop; ++step) {
            bool held = false;
            device =
                PortLibrary::Default().Registry().GetUnheld(setting, PortLibrary::Default().Logger(), &held);
            if (device || !held) {
                break;
            }
            vrdn::platform::SleepMs(kHeldPortStepMs);
        }
    } catch (const PortException &e) {
        Log(Severity::Fatal,
            "[Port%d]DM->Failed to get the port you requested!\r\nError Code = %d. Error Message: %s", port,
            e.GetErrorCode(), e.GetErrorMessage());
        return;
    }
    // Still null after the wait, or a failed lookup, is logged as an error and sends no report.
    if (!device) {
        Log(Severity::Error, "[Port%d]DM->Failed at GetPort().", port);
        return;
    }
    // An open failure releases the port and sends no report.
    if (device->Open() != PortResult::Ok) {
        Log(Severity::Fatal, "[Port%d]DM->SetUsbDeviceMod: Failed to open the com port.", port);
        PortManager::ReleasePort(device);
        return;
    }
    // Only probes marked OTP capable ask the phone. The answer "OTP" becomes blank, and any other
    // answer, including an empty one, becomes other.
    if (probeWord.OtpState() & InfoWord::kOtpCapable) {
        char answer[kOtpAnswerSize] = {};
        int length = static_cast<int>(kOtpAnswerSize);
        device->ControlQuery("OTPStatus", answer, &length, kOtpCapacity);
        word = word.WithOtpState(std::strcmp(answer, "OTP") == 0 ? InfoWord::kOtpBlank : InfoWord::kOtpOther);
        Log(Severity::Info, "[Port%d]DM->OTP staus is %s.", port, answer);
    }
    bool success = true;
    // Only the program event needs the handshake; a BootROM word goes straight to release and
    // report.
    if (word.Event() == InfoWord::kEventProgram) {
        const Handshake outcome = RunHandshake(port, device);
        if (outcome == Handshake::Abandoned) {
            return; // the port is back with the registry
        }
        success = outcome == Handshake::Done;
    }
    Log(Severity::Info, "[Port%d]DM->Release Port.", port);
    // The port is released before the handler is called.
    PortManager::ReleasePort(device);
    if (m_stop) {
        return;
    }
    if (success) {
        const RemoveableDeviceEventHandler handler = m_handler;
        if (handler) {
            // The port kind is added last, from the watched kind, for example 4 after a WinUSB
            // arrival.
            word = word.WithPortKind(static_cast<uint32_t>(WatchedKind()));
            Log(Severity::Info, "[Port%d]DM->callback: 0x%x, Msg: 0x%x.", port,
                static_cast<unsigned>(reinterpret_cast<uintptr_t>(handler)), word.Value());
            Report(port, Word(word));
            vrdn::platform::SleepMs(kAfterHandlerPauseMs);
        }
    } else {
        // A failed handshake reports a removal, which withdraws the arrival reported earlier.
        Report(port, kRemoved);
        Log(Severity::Error, "[Port%d]DM->Failed to set the device to download mode.", port);
    }
}

// Returns Abandoned whenever it has already released the port itself, and Done or Failed when the
// caller still owns it.
DeviceManager::Handshake DeviceManager::RunHandshake(int port, Port *device) {
    Log(Severity::Info, "[Port%d]DM->Set to: Device::Program mode.", port);
    // A COM port gone since the probe is given up without any write.
    if (WatchedKind() == Port::kKindCom && !PortManager::IsPortAlive(port)) {
        PortManager::ReleasePort(device);
        return Handshake::Abandoned;
    }
    try {
        for (int attempt = 0; attempt < kHandshakeAttempts; ++attempt) {
            if (m_stop) {
                PortManager::ReleasePort(device);
                return Handshake::Abandoned;
            }
            // Later attempts reopen the port, because a failed write or read closes it; an open
            // failure ends all attempts.
            if (!device->IsOpen() && device->Open() != PortResult::Ok) {
                Log(Severity::Fatal, "[Port%d]DM->SetUsbDeviceMod: Failed to open the com port.", port);
                return Handshake::Failed;
            }
            if (device->WriteComPortWithTimeout(kHandshake, sizeof(kHandshake), kHandshakeTimeoutSeconds) !=
                PortResult::Ok) {
                Log(Severity::Fatal, "[Port%d]DM->SetUsbDeviceMod: Failed to write the com port.", port);
                // A failed write closes the port and still counts as an attempt.
                device->Close();
                continue;
            }
            unsigned char buffer[kHandshakeReadSize] = {};
            int length = 0;
            // Any successful read ends the handshake, whatever bytes or length came back.
            if (device->Read(buffer, &length) == PortResult::Ok) {
                Log(Severity::Info, "[Port%d]DM->hs OK.", port);
                device->Close();
                return Handshake::Done;
            }
            // The data is printed with a precision one short of the zeroed buffer, so the log
            // never reads past it.
            Log(Severity::Fatal, "[Port%d]DM->hs_read:num:%d, data:%.*s.", port, length,
                static_cast<int>(sizeof(buffer) - 1), reinterpret_cast<const char *>(buffer));
            device->Close();
        }
    } catch (...) {
        // Any exception releases the port here, hence Abandoned.
        PortManager::ReleasePort(device);
        return Handshake::Abandoned;
    }
    // All ten attempts passed without a good read.
    return Handshake::Failed;
}
