/*
 * Declares the COM-namespace implementation of Port, holding the platform serial handle, its own
 * copy of the setting, an abort flag and per-port footprint and traffic levels.
 */
#pragma once
// A COM port of the COM namespace, with the time-outs of a Windows COM port.

#include <atomic>
#include <memory>

#include "halvex/Export.h"
#include "halvex/Port.h"

class ILogger;
namespace vrdn::platform {
class SerialIo;
}

class HALVEX_API SerialPort : public Port {
public:
    static constexpr unsigned kQueueSize = 0x40000;
    static constexpr unsigned kMaxPiece = 0x8000;
    static constexpr unsigned kMaxRequest = 10000;
    static constexpr int kMaxFormatted = 4999;

    SerialPort(const Port::PortSetting &setting, ILogger *logger);
    ~SerialPort() override;
    SerialPort(const SerialPort &) = delete;
    SerialPort &operator=(const SerialPort &) = delete;

    // Expands to an override of every Port operation, in the interface's order.
    HALVEX_PORT_OPERATIONS

    int GetFootprintLevel() const { return m_footprintLevel; }
    int GetTrafficLevel() const { return m_trafficLevel; }

private:
    void Log(int severity, const char *format, ...) const __attribute__((format(printf, 3, 4)));
    void LogCode(const char *message, int code) const;
    enum class TrafficKind { Send, Receive, ReceiveQuoted };
    void Traffic(TrafficKind kind, const unsigned char *data, size_t count) const;
    int WriteText(const char *text, size_t length);

    // SerialIo is only forward-declared here, so the destructor has to be defined where that type
    // is complete.
    std::unique_ptr<vrdn::platform::SerialIo> m_handle;
    Port::PortSetting m_setting;
    std::atomic<bool> m_abort{false};
    ILogger *m_logger;
    int m_footprintLevel = 0;
    int m_trafficLevel = 0;
};
