/*
 * A port over one WinUSB device, where only opening, closing, the timed bulk reads and writes and
 * one control query do real work. The constructor loads the WinUSB config and the log levels. Open
 * claims the device through the current USB backend and records its bulk IN and OUT pipes, which
 * the timed transfers then use through the handle Open stored. Reads and writes run through
 * TimedTransfer, and Interrupt sets the abort flag that ends a write early. ControlQuery asks the
 * device for its OTP answer and reports "Normal" or "OTP" by comparing it with the two configured
 * references.
 */
#include "halvex/WinusbPort.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "LogLine.h"
#include "TimedTransfer.h"
#include "ostrel/ILogger.h"
#include "vrdn/platform/usb_backend.h"
#include "vrdn/platform/winusb_path.h"

namespace {

constexpr const char *kSource = "WinusbPort";
constexpr const char *kSection = "WinusbPort";
constexpr const char *kOtpQuery = "OTPStatus";
constexpr size_t kOtpAnswerSize = 60;
constexpr size_t kOtpOffset1 = 8;
constexpr size_t kOtpOffset2 = 30;
constexpr uint8_t kOtpRequestType = 0xC0;
constexpr uint8_t kOtpRequest = 1;
constexpr size_t kMessageLimit = 1023; // characters of one message

namespace usb = vrdn::platform::usb;

// The answer must carry the reference's first value at offset 8 and its second at offset 30; one
// matching half is not enough.
bool Matches(const unsigned char *answer, const halvex::OtpReference &reference) {
    return std::memcmp(answer + kOtpOffset1, reference.atOffset8.data(), halvex::kOtpValueSize) == 0 &&
           std::memcmp(answer + kOtpOffset2, reference.atOffset30.data(), halvex::kOtpValueSize) == 0;
}

// The outcome of one bulk transfer for a timed loop: the bytes moved, or -1
// when the transfer failed for another reason than its time-out.
long Moved(int result, size_t moved) {
    // A time-out that still moved bytes counts as progress. A time-out with nothing moved returns
    // 0, so the loop checks its idle budget. Any other error stops the loop at once.
    return (result == usb::kSuccess || result == usb::kErrorTimeout) ? static_cast<long>(moved) : -1;
}

} // namespace

WinusbPort::WinusbPort(const WinusbDeviceRecord &record, ILogger *logger)
    : m_record(record), m_logger(logger), m_config(halvex::WinusbConfig::Load()) {
    m_footprintLevel = halvex::detail::ReadLevel(kSection, "FootprintLevel");
    m_trafficLevel = halvex::detail::ReadLevel(kSection, "TrafficLogLevel");
    // The last byte is forced to a terminator, so logging the path with %s and parsing it never
    // run past its buffer.
    m_record.devicePath[WinusbDeviceRecord::kPathSize - 1] = '\0';
}

WinusbPort::~WinusbPort() = default;

void WinusbPort::Log(int severity, const char *format, ...) const {
    va_list args;
    va_start(args, format);
    halvex::detail::LogPortLineV(m_logger, severity, kSource, m_record.mappingNumber, kMessageLimit, format,
                                 args);
    va_end(args);
}

// The operations answered at once, in the order of Port; those a WinUSB port
// does not serve answer 0 without doing anything.
int WinusbPort::GetPortNumber() { return m_record.mappingNumber; }
int WinusbPort::GetPortType() { return Port::kKindWinusb; }
int WinusbPort::Reserved1() { return PortResult::NotImpl; }
int WinusbPort::Reserved2() { return PortResult::NotImpl; }
int WinusbPort::Reserved3() { return PortResult::NotImpl; }
int WinusbPort::SetBaudRate(unsigned) { return PortResult::Ok; }
// Open stores a handle only on full success, so this is false after any failed Open and after
// Close.
bool WinusbPort::IsOpen() { return m_handle != nullptr; }
int WinusbPort::Clear() { return PortResult::Ok; }
int WinusbPort::WriteString(const char *) { return PortResult::Ok; }
int WinusbPort::Write(const unsigned char *, unsigned) { return PortResult::Ok; }
int WinusbPort::WriteFormat(const char *, ...) { return PortResult::Ok; }
int WinusbPort::ReadUntil(char *, unsigned, unsigned, unsigned *, unsigned) { return PortResult::Ok; }
int WinusbPort::Read(unsigned char *, int *) { return PortResult::Ok; }
int WinusbPort::ReadByte(unsigned char *) { return PortResult::Ok; }
int WinusbPort::WriteByte(int) { return PortResult::Ok; }
int WinusbPort::WaitFor(const char *, char *, unsigned *, unsigned) { return PortResult::Ok; }
int WinusbPort::SetRTS(bool) { return PortResult::Ok; }

int WinusbPort::Open() {
    if (!m_logger) {
        return PortResult::Fail;
    }
    // The logged code stays kErrorNotFound when the path does not parse and the backend is never
    // asked.
    int error = usb::kErrorNotFound;
    try {
        std::unique_ptr<vrdn::platform::UsbDeviceHandle> handle;
        const auto device = vrdn::platform::WinusbPath::Parse(m_record.devicePath);
        if (device) {
            error = vrdn::platform::CurrentUsbBackend()->Open(*device, &handle);
        }
        if (!handle) {
            Log(Severity::Error, "Fail to create USB port %s .", m_record.devicePath);
            Log(Severity::Error, "%s <ErrorCode = %d>", "Failed in call to Initialize USB port.", error);
            return PortResult::Fail;
        }
        bool ok = true;
        // When there are several bulk endpoints of one direction, the pipe address of the later
        // one is kept.
        for (size_t index = 0; index < handle->EndpointCount(); ++index) {
            vrdn::platform::UsbEndpointInfo endpoint;
            ok = handle->QueryEndpoint(index, &endpoint);
            if (!ok || !endpoint.IsBulk()) {
                continue;
            }
            Log(Severity::Verbose, "Endpoint index: %d Pipe type: Bulk Pipe ID: %x", static_cast<int>(index),
                endpoint.address);
            if (endpoint.IsIn()) {
                m_record.bulkInPipe = endpoint.address;
            } else {
                m_record.bulkOutPipe = endpoint.address;
            }
            ok = handle->SetAutoClearStall(endpoint.address);
            if (!ok) {
                std::printf("[com%d]Error: Unable to set Pipe Polciy: AUTO_CLEAR_STALL\n",
                            m_record.mappingNumber);
                std::printf("[com%d]Error: Unable to set Pipe Polciy: PIPE_TRANSFER_TIMEOUT\n",
                            m_record.mappingNumber);
                std::fflush(stdout);
            }
        }
        if (!ok) {
            // The handle goes out of scope here: interface released, device
            // closed, so the next Open does not find it claimed.
            Log(Severity::Error, "%s <ErrorCode = %d>", "Failed in call to Initialize USB port.",
                usb::kErrorIo);
            return PortResult::Fail;
        }
        // The handle is stored only here, after every endpoint has been handled, so a failed Open
        // never leaves a half-set port.
        m_handle = std::move(handle);
        return PortResult::Ok;
    } catch (const std::exception &) {
        Log(Severity::Error, "%s <ErrorCode = %d>", "Exception in call to Initialize USB port.", error);
        return PortResult::Fail;
    }
}

int WinusbPort::Close() {
    if (!m_logger) {
        // A missing logger gives Handle and a closed port gives Fail, so a second Close returns
        // Fail.
        return PortResult::Handle;
    }
    if (!m_handle) {
        return PortResult::Fail;
    }
    // Releasing the handle frees the interface before the device.
    m_handle.reset();
    Log(Severity::Verbose, "Closed Port%d", m_record.mappingNumber);
    return PortResult::Ok;
}

int WinusbPort::Transfer(uint8_t pipe, unsigned char *data, size_t length, size_t *done, unsigned timeoutMs) {
    int result = m_handle->BulkTransfer(pipe, data, length, done, timeoutMs);
    // A stalled pipe that moved nothing is cleared and tried once more, and the retry's result
    // stands whatever it is. A partial transfer is returned as it is.
    if (result == usb::kErrorPipe && *done == 0) {
        m_handle->ClearHalt(pipe);
        result = m_handle->BulkTransfer(pipe, data, length, done, timeoutMs);
    }
    return result;
}

// Only writes check the flag, and only between pieces, so a piece already sent still finishes.
void WinusbPort::Interrupt() {
    m_abort = true;
    Log(Severity::Verbose, "User called interrupt.");
}

int WinusbPort::WriteComPortWithTimeout(const unsigned char *buffer, unsigned length, int timeoutSeconds) {
    // A null buffer is accepted only with length 0, which the transfer answers with Ok without any
    // call.
    if (!m_logger || !m_handle || (!buffer && length > 0)) {
        return PortResult::Fail;
    }
    const auto bulkOut = [this](const unsigned char *data, unsigned size, uint32_t waitMs) {
        size_t moved = 0;
        const int result =
            Transfer(m_record.bulkOutPipe, const_cast<unsigned char *>(data), size, &moved, waitMs);
        return Moved(result, moved);
    };
    // A new TimedTransfer is made for each write, so every write starts with the full time-out.
    // Each piece is at most kMaxPiece bytes, and each bulk call waits at most kPerCallLimitMs.
    return halvex::detail::TimedTransfer(timeoutSeconds, kPerCallLimitMs)
        .Write(buffer, length, kMaxPiece, m_abort, bulkOut);
}

// Unlike a write, a read has no abort check, and it returns Ok only once exactly length bytes have
// arrived.
int WinusbPort::ReadComPortWithTimeout(unsigned char *buffer, unsigned length, int timeoutSeconds) {
    if (!m_logger || !m_handle) {
        return PortResult::Fail;
    }
    const auto bulkIn = [this](unsigned char *data, unsigned size, uint32_t waitMs) {
        size_t moved = 0;
        const int result = Transfer(m_record.bulkInPipe, data, size, &moved, waitMs);
        return Moved(result, moved);
    };
    // Logged once, when the idle budget runs out, just before the read returns Fail.
    const auto timedOut = [this, timeoutSeconds] {
        Log(Severity::Error, "ReadComPortWithTimeout timeout = %d!", timeoutSeconds);
    };
    return halvex::detail::TimedTransfer(timeoutSeconds, kPerCallLimitMs)
        .Read(buffer, length, bulkIn, timedOut);
}

int WinusbPort::ControlQuery(const char *name, char *out, int *length, int capacity) {
    // Only the name "OTPStatus" is served. Any other name, or null, returns Ok without touching
    // out or length.
    if (!name || std::strcmp(name, kOtpQuery) != 0) {
        return PortResult::Ok;
    }
    unsigned char answer[kOtpAnswerSize] = {};
    // Without an open handle, the query takes the failure path with kErrorNoDevice.
    const int result = m_handle ? m_handle->ControlTransfer(kOtpRequestType, kOtpRequest, 0, 0, answer,
                                                            kOtpAnswerSize, kControlTimeoutMs)
                                : usb::kErrorNoDevice;
    // The texts go into out within its capacity.
    const size_t room = capacity > 0 ? static_cast<size_t>(capacity) : 0;
    // When the query fails, out gets "Error:<code>" cut to its capacity, *length is set to 1, and
    // the port is closed, so the next use needs a new Open.
    if (result < 0) {
        if (out && room > 0) {
            std::snprintf(out, room, "Error:%d", result);
        }
        if (length) {
            *length = 1;
        }
        Close();
        return PortResult::NotImpl;
    }
    const char *state =
        (Matches(answer, m_config.reference1) || Matches(answer, m_config.reference2)) ? "Normal" : "OTP";
    // The state is appended to the text already in out, so out must hold a terminated string. With
    // capacity 8 and "ab" in out, the result is "abNorma". If out has no terminator within its
    // capacity, nothing is written. On success, length is left untouched.
    if (out && room > 0) {
        const size_t used = strnlen(out, room);
        if (used < room) {
            std::snprintf(out + used, room - used, "%s", state);
        }
    }
    return PortResult::Ok;
}
