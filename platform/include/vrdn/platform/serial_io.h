#pragma once
// A tty opened for the port library: exclusive (flock), raw termios2 with any
// baud rate, and the read and write time-outs of a Windows COM port emulated
// with poll.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "vrdn/platform/export.h"

namespace vrdn::platform {

class VRDN_PLATFORM_API SerialIo {
public:
    // Values as the port setting carries them.
    struct Config {
        uint32_t baudRate = 115200;
        int parity = 0;   // 0 none, 1 odd, 2 even, 3 mark, 4 space
        int dataBits = 8; // 5..8, else Configure fails with EINVAL
        int stopBits = 0; // 0 one, 1 one and a half (one on Linux), 2 two
        int flow = 0;     // 0 none, 1..4 hardware (CTS/RTS), 5 XON/XOFF
    };
    // Milliseconds, with the meaning of a Windows COM port's time-outs: a
    // read returns when the length is in, after the total (multiplier x length
    // + constant), or after the interval once a byte came; a write returns
    // after at most its total with a partial count.
    struct Timeouts {
        uint32_t readInterval = 0;
        uint32_t readTotalMultiplier = 0;
        uint32_t readTotalConstant = 0;
        uint32_t writeTotalMultiplier = 0;
        uint32_t writeTotalConstant = 0;
    };

    ~SerialIo();
    SerialIo(const SerialIo &) = delete;
    SerialIo &operator=(const SerialIo &) = delete;

    // Opens a COM number's entry or a device path. It must be a character
    // device and a tty, and nobody else may hold it. Null with *error set to
    // the errno value on failure (ENOTTY for a file that is not a tty,
    // EBUSY when held).
    static std::unique_ptr<SerialIo> Open(const std::string &nameOrPath, int *error);

    // Reads the line settings (the "device control block"); false with
    // LastError set when the tty refuses.
    bool ReadState();
    // Raw mode with the given settings; false with LastError (EINVAL for
    // values termios cannot express).
    bool Configure(const Config &config);
    // Only the speed changes; 0 is refused (EINVAL).
    bool SetBaudRate(uint32_t baudRate);
    void SetTimeouts(const Timeouts &timeouts) { timeouts_ = timeouts; }
    const Timeouts &GetTimeouts() const { return timeouts_; }

    // One read under the time-outs: the count read (0 = nothing came), or -1
    // on failure with LastError set (a peer hang-up is EIO).
    long Read(uint8_t *buffer, size_t length);
    // One write under the time-outs: the count written, possibly partial or
    // 0, or -1 on failure with LastError set.
    long Write(const uint8_t *buffer, size_t length);
    // One write for a caller that keeps its own time-out without progress:
    // it returns as soon as bytes went out and the line takes no more, and
    // waits for room only while nothing went out, at most waitMs and never
    // beyond the write time-outs. The count written (0 when no room came), or
    // -1 on failure with LastError set.
    long WriteSome(const uint8_t *buffer, size_t length, uint32_t waitMs);
    // Drops both queues.
    bool Purge();
    // Waits until the kernel's output queue is empty, giving up once it has
    // not shrunk for stallMs; false then (LastError ETIMEDOUT) or when the
    // tty refuses. A pty hands written bytes to its peer at once: its queue
    // is always empty.
    bool Drain(uint32_t stallMs);
    // Drops only what came in and was not read; bytes written stay.
    bool PurgeInput();
    // Raises or drops RTS; a tty without modem lines (a pty) counts as done.
    bool SetRts(bool on);
    // Closes the descriptor; false when close failed (it is gone either way).
    bool Close();

    bool IsOpen() const { return fd_ >= 0; }
    int Descriptor() const { return fd_; }
    int LastError() const { return lastError_; }

private:
    explicit SerialIo(int fd) : fd_(fd) {}
    // The write total of a call for length bytes (0: no limit).
    uint32_t WriteBudget(size_t length) const;
    // Waits at most waitMs (-1: no limit) for room to write; -1 with
    // LastError set when the line failed or hung up, else 0.
    int WaitForRoom(long waitMs);
    int fd_;
    int lastError_ = 0;
    Timeouts timeouts_;
    // The last WriteSome left bytes behind: the next one waits for room first.
    bool lineFull_ = false;
};

} // namespace vrdn::platform
