/*
 * Drives one COM port through the platform's SerialIo handle. Open validates and applies the
 * PortSetting, and the write, read and line-matching calls work on the open handle, logging each
 * transfer as a Send or Receive record at the configured traffic level. The handle is the only
 * open/closed state: IsOpen tests it, Close resets it, and most calls return Fail while it is null
 * or the logger is missing. Interrupt sets m_abort, which the write loops and line readers check
 * between pieces; ReadUntil and WaitFor clear it when they act on it.
 */
#include "halvex/SerialPort.h"

#include <algorithm>
#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "LogLine.h"
#include "TimedTransfer.h"
#include "halvex/PortException.h"
#include "ostrel/ILogger.h"
#include "vrdn/platform/clock.h"
#include "vrdn/platform/com_namespace.h"
#include "vrdn/platform/serial_io.h"

namespace {

constexpr const char *kSource = "SerialPort";
constexpr const char *kSection = "SerialPort";
// Highest severity a traffic level may name; see the constructor.
constexpr int kMaxSeverity = 5;
// Pause after each purge in Clear.
constexpr uint32_t kClearPauseMs = 100;
constexpr size_t kLogLimit = 8191;         // characters of one record's message
constexpr unsigned kReadUntilLimit = 8162; // collected bytes logged whole by ReadUntil
constexpr unsigned kWaitForLimit = 8157;   // and by WaitFor
// Used only as the number shown in the "skipped" warning.
constexpr int kSkippedSize = 8192;
// Upper bounds Open accepts for parity, stop bits and flow control, each with 0 as the lower
// bound.
constexpr int kMaxParity = 4;
constexpr int kMaxStopBits = 2;
constexpr int kMaxFlow = 5;

// Windows COM time-outs the port runs with (milliseconds).
constexpr vrdn::platform::SerialIo::Timeouts kTimeouts{100, 0, 1000, 10, 1000};

// Whole seconds since start, as the line readers count them.
bool SecondsPassed(uint32_t start, unsigned seconds) {
    // Unsigned subtraction keeps the difference right across a wrap of the 32-bit tick count.
    // Integer division makes it whole seconds, and > means a 2-second time-out fires only once at
    // least 3000 ms have passed.
    return (vrdn::platform::TickCount32() - start) / 1000 > seconds;
}

} // namespace

// The logging levels are read first; the setting is stored only for the COM kind, and any other
// kind throws.
SerialPort::SerialPort(const Port::PortSetting &setting, ILogger *logger) : m_logger(logger) {
    m_footprintLevel = halvex::detail::ReadLevel(kSection, "FootprintLevel");
    m_trafficLevel = halvex::detail::ReadLevel(kSection, "TrafficLogLevel");
    // A level beyond the severities would name no severity at all.
    if (m_trafficLevel < 0 || m_trafficLevel > kMaxSeverity) {
        // For example, a level of 7 or -1 becomes 0.
        m_trafficLevel = 0;
    }
    if (setting.portKind != Port::kKindCom) {
        throw PortException("Wrong port type!");
    }
    m_setting = setting;
}

// Close does nothing without a logger; m_handle is then released by its own destructor.
SerialPort::~SerialPort() { Close(); }

void SerialPort::Log(int severity, const char *format, ...) const {
    va_list args;
    va_start(args, format);
    // Each message is tagged with this port's number and cut to kLogLimit characters.
    halvex::detail::LogPortLineV(m_logger, severity, kSource, m_setting.portNumber, kLogLimit, format, args);
    va_end(args);
}

void SerialPort::LogCode(const char *message, int code) const {
    Log(Severity::Error, "%s <ErrorCode = %d>", message, code);
}

// Nothing is logged without a logger. The three kinds differ only in tag: Send, Receive, and
// Receive with the count quoted, as WaitFor logs it.
void SerialPort::Traffic(TrafficKind kind, const unsigned char *data, size_t count) const {
    if (!m_logger) {
        return;
    }
    char head[64];
    std::snprintf(head, sizeof(head), "[Port%d]SerialPort->", m_setting.portNumber);
    char tag[64];
    const int bytes = static_cast<int>(count);
    const char *close = "</Receive>";
    if (kind == TrafficKind::Send) {
        std::snprintf(tag, sizeof(tag), "<Send Bytes=%d>", bytes);
        close = "</Send>";
    } else if (kind == TrafficKind::Receive) {
        std::snprintf(tag, sizeof(tag), "<Receive Bytes=%d>", bytes);
    } else {
        std::snprintf(tag, sizeof(tag), "<Receive Bytes=\"%d\">", bytes);
    }
    // The data is text up to its first zero byte, cut so the whole record
    // fits the logger's limit.
    size_t shown = data ? strnlen(reinterpret_cast<const char *>(data), count) : 0;
    const size_t overhead = std::strlen(head) + std::strlen(tag) + std::strlen(close);
    // Example: port 3 sending 5 bytes gives head "[Port3]SerialPort->" (19), tag "<Send Bytes=5>"
    // (14) and close "</Send>" (7). That is an overhead of 40, so at most 8151 data characters are
    // shown.
    shown = std::min(shown, kLogLimit > overhead ? kLogLimit - overhead : 0);
    halvex::detail::LogLine(m_logger, m_trafficLevel, kSource, "%s%s%.*s%s", head, tag,
                            static_cast<int>(shown), data ? reinterpret_cast<const char *>(data) : "", close);
}

int SerialPort::GetPortNumber() { return m_setting.portNumber; }
int SerialPort::GetPortType() { return Port::kKindCom; }
int SerialPort::Reserved1() { return PortResult::NotImpl; }
int SerialPort::Reserved2() { return PortResult::NotImpl; }
int SerialPort::Reserved3() { return PortResult::NotImpl; }

void SerialPort::Interrupt() {
    m_abort = true;
    Log(Severity::Verbose, "User called interrupt.");
}

// Returns Fail without a logger, before anything is logged or opened. The handle stays in a local
// until every step has succeeded, so m_handle is set only on success; any early return or caught
// PortException destroys the local handle.
int SerialPort::Open() {
    if (!m_logger) {
        return PortResult::Fail;
    }
    Log(Severity::Verbose, "Open COM%d , set baudrate to %d.", m_setting.portNumber, m_setting.baudRate);
    int error = 0;
    std::unique_ptr<vrdn::platform::SerialIo> handle;
    try {
        if (m_setting.portNumber < 1 || m_setting.portNumber > 255) {
            throw PortException("The port number is wrong (should be between 1-255!");
        }
        handle = vrdn::platform::SerialIo::Open(vrdn::platform::ComNamespace::NameOf(m_setting.portNumber),
                                                &error);
        if (!handle) {
            Log(Severity::Error, "Failed to open the COM port (CreateFile return invalid handle)!");
            LogCode("Failed in call to Initialize COM port.", error);
            return PortResult::Fail;
        }
        // A failed state read is logged and its error code kept, but Open goes on to configure.
        if (!handle->ReadState()) {
            error = handle->LastError();
            Log(Severity::Error, "Failed in call to GetCommState");
        }
        // The settings are checked only after the device was opened; a bad value throws, and the
        // catch below returns Fail.
        if (m_setting.parity < 0 || m_setting.parity > kMaxParity) {
            throw PortException("The parity is not supported!");
        }
        if (m_setting.stopBits < 0 || m_setting.stopBits > kMaxStopBits) {
            throw PortException("The stopbit is not supported!");
        }
        if (m_setting.flowControl < 0 || m_setting.flowControl > kMaxFlow) {
            throw PortException("The flow control is not supported!");
        }
        const vrdn::platform::SerialIo::Config config{m_setting.baudRate, m_setting.parity,
                                                      m_setting.dataBits, m_setting.stopBits,
                                                      m_setting.flowControl};
        if (!handle->Configure(config)) {
            error = handle->LastError();
            Log(Severity::Error, "Failed in call to SetCommState");
            handle.reset();
            Log(Severity::Error, "Failed to SetState. Close the COM port. Return E_FAIL.");
            throw PortException("Set port settings failed!");
        }
        Log(Severity::Verbose, "Set the internal buffers: inQueue = %d and outQueue = %d.", kQueueSize,
            kQueueSize);
        handle->SetTimeouts(kTimeouts);
    } catch (const PortException &) {
        // A port whose configuration failed is closed again, so IsOpen never
        // reports a port that Open refused.
        LogCode("Exception in call to Initialize COM port.", error);
        return PortResult::Fail;
    }
    m_handle = std::move(handle);
    // Purges both buffers and waits before the port is reported open.
    Clear();
    Log(Severity::Info, "Opened COM%d", m_setting.portNumber);
    return PortResult::Ok;
}

// Unlike most calls, a closed port throws NotOpen here instead of returning Fail.
int SerialPort::SetBaudRate(unsigned baudRate) {
    if (!m_logger) {
        return PortResult::Fail;
    }
    if (!m_handle) {
        throw PortException("The port is not open!", PortResult::NotOpen);
    }
    Log(Severity::Verbose, "Set baudrate to %d\r\n", baudRate);
    if (!m_handle->ReadState()) {
        LogCode("Failed at GetCommState!", m_handle->LastError());
        return PortResult::Fail;
    }
    // Zero is rejected only after the current state was read.
    if (baudRate == 0) {
        Log(Severity::Error, "Invalid baud rate!");
        return PortResult::Fail;
    }
    if (!m_handle->SetBaudRate(baudRate)) {
        Log(Severity::Error, "Failed at SetCommState!");
        return PortResult::Fail;
    }
    Log(Severity::Verbose, "Clear buffer.");
    // Purges after the change, so bytes queued at the old rate are discarded.
    m_handle->Purge();
    return PortResult::Ok;
}

bool SerialPort::IsOpen() { return m_handle != nullptr; }

// Without a logger this returns Handle and leaves the port open, and a closed port gives Fail. The
// handle is dropped even when the platform close fails, so IsOpen is false afterwards either way.
int SerialPort::Close() {
    if (!m_logger) {
        return PortResult::Handle;
    }
    if (!m_handle) {
        return PortResult::Fail;
    }
    const bool closed = m_handle->Close();
    // Fetched before the reset, while the handle still exists.
    const int error = m_handle->LastError();
    m_handle.reset();
    if (!closed) {
        Log(Severity::Error, "Failed to close up the comms port, GetLastError:%d", error);
        return PortResult::Fail;
    }
    Log(Severity::Info, "Closed COM%d", m_setting.portNumber);
    return PortResult::Ok;
}

int SerialPort::Clear() {
    if (!m_logger || !m_handle) {
        return PortResult::Fail;
    }
    Log(Severity::Verbose, "Clear COM port");
    m_handle->Purge();
    vrdn::platform::SleepMs(kClearPauseMs);
    return PortResult::Ok;
}

// Precondition: m_handle is open, which the callers check. Each text write first purges and pauses
// through Clear, so unread input is discarded.
int SerialPort::WriteText(const char *text, size_t length) {
    Clear();
    Traffic(TrafficKind::Send, reinterpret_cast<const unsigned char *>(text), length);
    // The whole text goes in one Write call; only a negative result counts as failure.
    if (m_handle->Write(reinterpret_cast<const uint8_t *>(text), length) < 0) {
        LogCode("Failed in call to WriteFile.", m_handle->LastError());
        return PortResult::Fail;
    }
    return PortResult::Ok;
}

int SerialPort::WriteString(const char *text) {
    if (!m_logger || !m_handle || !text) {
        return PortResult::Fail;
    }
    // The length excludes the terminating NUL.
    return WriteText(text, std::strlen(text));
}

// A null buffer throws rather than returning Fail. Data goes out in pieces of at most kMaxPiece,
// advancing by what each Write reports; Interrupt ends the loop early and still returns Ok.
int SerialPort::Write(const unsigned char *buffer, unsigned length) {
    if (!m_logger || !m_handle) {
        return PortResult::Fail;
    }
    if (!buffer) {
        throw PortException("Invalid buffer pointer\r\n");
    }
    Traffic(TrafficKind::Send, buffer, length);
    unsigned done = 0;
    while (done < length) {
        if (m_abort) {
            return PortResult::Ok;
        }
        const unsigned piece = std::min(length - done, kMaxPiece);
        const long written = m_handle->Write(buffer + done, piece);
        if (written < 0) {
            Log(Severity::Error, "Failed WriteFile");
            return PortResult::Fail;
        }
        done += static_cast<unsigned>(written);
    }
    return PortResult::Ok;
}

int SerialPort::WriteFormat(const char *format, ...) {
    if (!m_logger || !m_handle) {
        return PortResult::Fail;
    }
    char text[kMaxFormatted + 1];
    va_list args;
    va_start(args, format);
    // vsnprintf returns the full length the text needed, so a length over kMaxFormatted means the
    // text was cut off and is refused; a null format also counts as failure.
    const int length = format ? std::vsnprintf(text, sizeof(text), format, args) : -1;
    va_end(args);
    if (length < 0 || length > kMaxFormatted) {
        Log(Severity::Error, "vsnprintf_s failed to format message string");
        return PortResult::Fail;
    }
    return WriteText(text, static_cast<size_t>(length));
}

int SerialPort::WriteComPortWithTimeout(const unsigned char *buffer, unsigned length, int timeoutSeconds) {
    // A null buffer is accepted only with length 0.
    if (!m_logger || !m_handle || (!buffer && length > 0)) {
        return PortResult::Fail;
    }
    // WriteSome returns as soon as it made progress.
    const auto writeSome = [this](const unsigned char *data, unsigned size, uint32_t waitMs) {
        return m_handle->WriteSome(data, size, waitMs);
    };
    // Time-out, kMaxPiece chunking and m_abort are handled inside TimedTransfer.
    return halvex::detail::TimedTransfer(timeoutSeconds, UINT32_MAX)
        .Write(buffer, length, kMaxPiece, m_abort, writeSome);
}

int SerialPort::ReadComPortWithTimeout(unsigned char *buffer, unsigned length, int timeoutSeconds) {
    if (!m_logger || !m_handle) {
        return PortResult::Fail;
    }
    // Each read returns within the port's own read time-outs.
    const auto readSome = [this](unsigned char *data, unsigned size, uint32_t) {
        // The wait argument is ignored; the handle's own read time-outs bound each call.
        return m_handle->Read(data, size);
    };
    const auto timedOut = [timeoutSeconds] {
        // The time-out is reported on stdout, not to the logger.
        std::printf("ReadComPortWithTimeout timeout = %d!\n", timeoutSeconds);
        std::fflush(stdout);
    };
    return halvex::detail::TimedTransfer(timeoutSeconds, UINT32_MAX).Read(buffer, length, readSome, timedOut);
}

// Reads single bytes until lines line feeds were seen, the buffer is one short of full, the
// time-out passes, or Interrupt. The buffer is zeroed first, so the stored bytes always end in a
// NUL. The body runs at least once, so a lines of 0 still tries one byte.
int SerialPort::ReadUntil(char *out, unsigned size, unsigned lines, unsigned *count,
                          unsigned timeoutSeconds) {
    if (!m_logger || !m_handle) {
        return PortResult::Fail;
    }
    if (timeoutSeconds == 0) {
        throw PortException("The timeout can't be zero!", PortResult::ZeroTimeout);
    }
    if (size > kMaxRequest) {
        throw PortException("The requested data is too big!", PortResult::TooBig);
    }
    int result = PortResult::Ok;
    unsigned lineFeeds = 0;
    const uint32_t start = vrdn::platform::TickCount32();
    if (out && size > 0) {
        std::memset(out, 0, size);
    }
    unsigned collected = 0;
    do {
        if (m_abort) {
            m_abort = false;
            result = PortResult::Interrupted;
            break;
        }
        // Room for a byte and the NUL is checked before reading, so no byte
        // is taken that cannot be kept.
        if (!out || size < 2) {
            result = PortResult::BufferFull;
            break;
        }
        unsigned char byte = 0;
        if (ReadByte(&byte) != PortResult::Ok) {
            // A missing byte ends the loop only once the whole-second time-out has passed; until
            // then the read is retried.
            if (SecondsPassed(start, timeoutSeconds)) {
                Log(Severity::Error, "Timeout.");
                result = PortResult::Timeout;
                break;
            }
        } else {
            out[collected++] = static_cast<char>(byte);
            if (byte == '\n') {
                ++lineFeeds;
            }
        }
        // Example: a size of 8 stops with BufferFull after 7 bytes, leaving out[7] as the zero
        // from the memset.
        if (collected == size - 1) {
            result = PortResult::BufferFull;
            break;
        }
    } while (lineFeeds < lines);
    // For every outcome, *count gets the bytes stored, NUL excluded.
    if (count) {
        *count = collected;
    }
    // A record longer than the limit is replaced by a warning.
    if (collected > kReadUntilLimit) {
        Log(Severity::Warning, "<Receive>Too long (>%d bytes), skipped.</Receive>", kSkippedSize);
    } else {
        Traffic(TrafficKind::Receive, reinterpret_cast<unsigned char *>(out), collected);
    }
    return result;
}

// *length is in/out: bytes requested on entry, bytes read on return. A non-positive request
// returns Ok before the buffer is checked.
int SerialPort::Read(unsigned char *buffer, int *length) {
    if (!m_logger || !m_handle || !length) {
        return PortResult::Fail;
    }
    if (*length <= 0) {
        return PortResult::Ok;
    }
    if (!buffer) {
        return PortResult::Fail;
    }
    // A single Read call, which may return fewer bytes than asked, including zero.
    const long read = m_handle->Read(buffer, static_cast<size_t>(*length));
    if (read < 0) {
        LogCode("Failed in call to ReadFile.", m_handle->LastError());
        return PortResult::Fail;
    }
    *length = static_cast<int>(read);
    Traffic(TrafficKind::Receive, buffer, static_cast<size_t>(read));
    return PortResult::Ok;
}

// Returns Ok for a byte, 1 when none arrived within the port's read time-outs, and Fail on error;
// it has no logger check and logs nothing.
int SerialPort::ReadByte(unsigned char *byte) {
    if (!m_handle || !byte) {
        return PortResult::Fail;
    }
    const long read = m_handle->Read(byte, 1);
    if (read < 0) {
        return PortResult::Fail;
    }
    return read == 1 ? PortResult::Ok : 1;
}

int SerialPort::WriteByte(int value) {
    if (!m_logger || !m_handle) {
        return PortResult::Fail;
    }
    // Only the low eight bits are sent: 0x141 sends 0x41, logged as 65.
    const uint8_t byte = static_cast<uint8_t>(value & 0xFF);
    Log(Severity::Verbose, "%d", byte);
    if (m_handle->Write(&byte, 1) < 0) {
        LogCode("Failed to send a byte.", m_handle->LastError());
        return PortResult::Fail;
    }
    return PortResult::Ok;
}

// Collects bytes until the text holds expected and at least one line feed, the buffer is one short
// of full, the time-out passes, or Interrupt; returns Ok only on a match and 1 otherwise.
int SerialPort::WaitFor(const char *expected, char *out, unsigned *length, unsigned timeoutSeconds) {
    if (!m_logger || !m_handle || !length) {
        return PortResult::Fail;
    }
    if (timeoutSeconds == 0) {
        throw PortException("The timeout can't be zero!", PortResult::ZeroTimeout);
    }
    if (*length > kMaxRequest) {
        throw PortException("The requested data is too big!", PortResult::TooBig);
    }
    const unsigned capacity = *length;
    bool found = false;
    const uint32_t start = vrdn::platform::TickCount32();
    if (out && capacity > 0) {
        std::memset(out, 0, capacity);
    }
    Log(Severity::Verbose, "\nWait for %s, timeout in %d second(s).", expected ? expected : "",
        timeoutSeconds);
    unsigned collected = 0;
    for (;;) {
        if (m_abort) {
            m_abort = false;
            break;
        }
        // Stopping one short of capacity keeps a zero byte at out[collected], so strstr below
        // always sees a terminated string.
        if (!out || capacity < 2 || collected >= capacity - 1) {
            break;
        }
        unsigned char byte = 0;
        if (ReadByte(&byte) != PortResult::Ok) {
            if (SecondsPassed(start, timeoutSeconds)) {
                Log(Severity::Error, "Timeout.");
                break;
            }
        } else {
            out[collected++] = static_cast<char>(byte);
            // Both tests run over all the text so far, not line by line, so the line feed and the
            // match may be in different places; a null expected never matches.
            found = std::memchr(out, '\n', collected) && expected && std::strstr(out, expected);
        }
        if (found || collected >= capacity - 1) {
            break;
        }
    }
    *length = collected + 1;
    // The *length stored above counts the NUL: five bytes collected report 6.
    if (collected > kWaitForLimit) {
        Log(Severity::Warning, "<Receive>Too long (>%d bytes), skipped.</Receive>", kSkippedSize);
    } else {
        Traffic(TrafficKind::ReceiveQuoted, reinterpret_cast<unsigned char *>(out), collected);
    }
    return found ? PortResult::Ok : 1;
}

// Not implemented for COM; always returns NotImpl.
int SerialPort::ControlQuery(const char *, char *, int *, int) { return PortResult::NotImpl; }

// Sets or clears RTS through the handle; a failure is logged with the platform error code.
int SerialPort::SetRTS(bool on) {
    if (!m_logger || !m_handle) {
        return PortResult::Fail;
    }
    Log(Severity::Verbose, "%s", on ? "Set RTS" : "Reset RTS");
    if (!m_handle->SetRts(on)) {
        LogCode("Failed in call to EscapeCommFunction", m_handle->LastError());
        return PortResult::Fail;
    }
    return PortResult::Ok;
}
