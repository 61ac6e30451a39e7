#pragma once
// The bulk pipes of a phone's WinUSB interface, and its OTP query on the
// default pipe. Only what loaders and the device manager need does work.

#include <atomic>
#include <memory>

#include "halvex/Export.h"
#include "halvex/Port.h"
#include "halvex/WinusbConfig.h"
#include "halvex/WinusbDeviceRecord.h"

class ILogger;
namespace vrdn::platform {
class UsbDeviceHandle;
}

class HALVEX_API WinusbPort : public Port {
public:
    WinusbPort(const WinusbDeviceRecord &record, ILogger *logger);
    ~WinusbPort() override;
    WinusbPort(const WinusbPort &) = delete;
    WinusbPort &operator=(const WinusbPort &) = delete;

    HALVEX_PORT_OPERATIONS

    // A timed transfer moves at most a piece per call and waits at most the
    // per-call limit, so a silent phone is noticed within its time-out; the
    // OTP query waits at most the control time-out.
    static constexpr unsigned kMaxPiece = 0x8000;
    static constexpr unsigned kPerCallLimitMs = 1000;
    static constexpr unsigned kControlTimeoutMs = 1000;

    const WinusbDeviceRecord &GetRecord() const { return m_record; }

private:
    void Log(int severity, const char *format, ...) const __attribute__((format(printf, 3, 4)));
    // One bulk transfer; a stalled pipe is cleared and the call tried once
    // more, as the pipe policy would.
    int Transfer(uint8_t pipe, unsigned char *data, size_t length, size_t *done, unsigned timeoutMs);

    std::unique_ptr<vrdn::platform::UsbDeviceHandle> m_handle;
    WinusbDeviceRecord m_record;
    ILogger *m_logger;
    std::atomic<bool> m_abort{false};
    int m_footprintLevel = 0;
    int m_trafficLevel = 0;
    halvex::WinusbConfig m_config;
};
