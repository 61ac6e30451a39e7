/*
 * Keeps one process-wide manager, created and released through the static calls. It runs a monitor
 * thread over a platform device event source and starts a short-lived thread for each arrival. The
 * first COM or WinUSB event fixes the port kind the manager watches. Each arrival thread probes
 * the phone, opens its port through the registry and reports the resulting word to the single
 * registered handler. Handler pointers and stop flags are atomics because registration, event
 * threads and release run at the same time, while the setting has its own mutex.
 */
#pragma once
// Watches phones arrive and leave, finds their mode, gives a phone in program
// mode the download-mode handshake and reports DeviceInfoWords to one handler.

#include <atomic>
#include <functional>
#include <list>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "halvex/Export.h"
#include "halvex/Port.h"
#include "halvex/WinusbConfig.h"

class ILogger;
namespace vrdn::platform {
class DeviceEventSource;
struct DeviceEvent;
} // namespace vrdn::platform

// Bits 0-3 port kind, 4-7 OTP state, 8-11 event, 24-31 device type; the
// formats library composes and reads it (vrdn/formats/DeviceInfoWord.h).
using DeviceInfoWord = int;

namespace Device {
// Passed at registration; the station passes 2 and the manager keeps none.
enum DeviceMode : int { Unknown = 0, Boot = 1, Download = 2 };
} // namespace Device

// Called on event and arrival threads with the registered user data, the port or mapping number, a
// pointer to a word that lives only for the call, and false.
typedef void (*RemoveableDeviceEventHandler)(void *userData, int port, DeviceInfoWord *word, bool flag);
typedef void (*GpibDeviceEventHandler)();
typedef void (*SetUartModeEventHandler)(int value, void *userData);

class HALVEX_API DeviceManager {
public:
    static constexpr const char *kPhoneDescription = "Veradyne USB to Serial";
    static constexpr int kMaxPath = 255;
    static constexpr int kHandshakeAttempts = 10;
    static constexpr int kHandshakeTimeoutSeconds = 5;

    // Creates the manager on first use and throws PortException if the WinUSB list or the monitor
    // thread cannot be set up; every call copies the caller's setting in.
    static DeviceManager *GetDeviceManager(Port::PortSetting &setting, ILogger *logger);
    static void ReleaseDeviceManager();

    void RegisterDeviceChangeEventHandler(void *userData, RemoveableDeviceEventHandler handler,
                                          Device::DeviceMode mode);
    void UnregisterDeviceChangeEventHandler();
    void RegisterSetUartModeEventHandler(SetUartModeEventHandler handler, int value, void *userData);
    void UnregisterSetUartModeEventHandler();
    void RegisterGpibDeviceEventHandler(GpibDeviceEventHandler handler);

    // Owns threads: never copied.
    DeviceManager &operator=(const DeviceManager &) = delete;
    DeviceManager(const DeviceManager &) = delete;

private:
    // Outcome of RunHandshake; Abandoned means the port has already been handed back to the
    // registry, so the caller must not release it again.
    enum class Handshake { Done, Failed, Abandoned };
    struct Arrival;

    DeviceManager();
    ~DeviceManager();

    void Interrupt();
    void BeginMonitoring();
    void WindowsEventHandler(const vrdn::platform::DeviceEvent &event);
    bool RegDevNotification();
    bool UnRegDevNotification();
    void ProcessPort(int port);
    void ProcessDevice(std::string path);
    int GetDeviceType(int port);
    bool GetRegDeviceType(const char *path, int *value);
    void SetUsbDeviceMode(int port, int probe);
    Handshake RunHandshake(int port, Port *device);

    void Report(int port, int word);
    void StartArrival(std::function<void()> work);
    void JoinArrivals(bool finishedOnly);
    int WatchedKind();
    void SetWatchedKind(int kind);
    Port::PortSetting SettingCopy();

    std::thread m_monitor;
    std::shared_ptr<vrdn::platform::DeviceEventSource> m_source;
    std::mutex m_settingLock;
    Port::PortSetting m_setting;
    std::atomic<RemoveableDeviceEventHandler> m_handler{nullptr};
    std::atomic<void *> m_userData{nullptr};
    std::atomic<SetUartModeEventHandler> m_uartHandler{nullptr};
    std::atomic<GpibDeviceEventHandler> m_gpibHandler{nullptr};
    std::atomic<bool> m_stop{false};
    std::atomic<bool> m_interrupted{false};
    std::mutex m_arrivalLock;
    std::list<std::unique_ptr<Arrival>> m_arrivals;
    halvex::WinusbConfig m_config;
    int m_traceLevel = 0;
};
