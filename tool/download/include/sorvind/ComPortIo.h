#pragma once
// The line under a port record: the platform's serial port in production, a
// fake in tests (a driver whose time-outs cannot be read or set, a scripted
// phone for fuzzing). Opened only through OpenComPortIo.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace sorvind {

// Read and write time-outs in milliseconds, as a COM port driver keeps them.
struct ComTimeouts {
    uint32_t readInterval = 0;
    uint32_t readTotalMultiplier = 0;
    uint32_t readTotalConstant = 0;
    uint32_t writeTotalMultiplier = 0;
    uint32_t writeTotalConstant = 0;
};

class ComPortIo {
public:
    virtual ~ComPortIo() = default;
    // Reads the line settings; false when the driver refuses.
    virtual bool ReadState() = 0;
    // Raw 8N1 at the rate, no flow control, modem lines untouched.
    virtual bool Configure(uint32_t baudRate) = 0;
    virtual bool SetBaudRate(uint32_t baudRate) = 0;
    virtual bool GetTimeouts(ComTimeouts *timeouts) = 0;
    virtual bool SetTimeouts(const ComTimeouts &timeouts) = 0;
    // One read under the time-outs: the count (0: nothing came) or -1.
    virtual long Read(uint8_t *buffer, size_t length) = 0;
    // One write that waits for room at most waitMs: the count (0: no room
    // came) or -1.
    virtual long WriteSome(const uint8_t *buffer, size_t length, uint32_t waitMs) = 0;
    // Drops both queues (at the open and before a PC-card operation, when
    // nothing written is still on its way).
    virtual bool Purge() = 0;
    // Waits until the bytes written so far have left the PC, giving up after
    // a few seconds without progress; false when they did not all leave. A
    // line without a queue of its own has nothing to wait for.
    virtual bool Drain() { return true; }
    // Drops what came in and was not read; what was written stays.
    virtual bool PurgeInput() { return Purge(); }
    // errno of the last failure.
    virtual int LastError() const = 0;
};

// Opens a COM name or device path exclusively; null with *error (an errno
// value) on failure.
std::unique_ptr<ComPortIo> OpenComPortIo(const std::string &nameOrPath, int *error);

namespace testing {
using ComPortFactory = std::function<std::unique_ptr<ComPortIo>(const std::string &, int *)>;
// Replaces how ports are opened; an empty function restores the serial port.
void SetComPortFactory(ComPortFactory factory);
} // namespace testing

} // namespace sorvind
