#include "vrdn/platform/serial_io.h"

// termios2 lives in the kernel headers, which clash with <termios.h>.
#include <algorithm>
#include <asm/termbits.h>
#include <cerrno>
#include <climits>
#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "vrdn/platform/clock.h"
#include "vrdn/platform/com_namespace.h"

namespace vrdn::platform {

namespace {

constexpr cc_t kXon = 17;
constexpr cc_t kXoff = 19;
constexpr int kMinDataBits = 5;
constexpr int kMaxDataBits = 8;
constexpr int kParityNone = 0, kParityOdd = 1, kParityEven = 2, kParityMark = 3, kParitySpace = 4;
constexpr int kStopTwo = 2;
constexpr int kFlowXonXoff = 5;
// How often a drain looks at the output queue.
constexpr uint32_t kDrainPollMs = 5;

tcflag_t SizeBits(int dataBits) {
    switch (dataBits) {
    case 5:
        return CS5;
    case 6:
        return CS6;
    case 7:
        return CS7;
    default:
        return CS8;
    }
}

// Milliseconds left until deadline (from start); negative when passed.
long Remaining(uint32_t start, uint32_t budget) {
    const uint32_t elapsed = TickCount32() - start;
    return static_cast<long>(budget) - static_cast<long>(elapsed);
}

// A total time-out: multiplier x length + constant, held to 32 bits.
uint32_t Total(uint32_t multiplier, uint32_t constant, size_t length) {
    const uint64_t total = uint64_t(multiplier) * length + constant;
    return total > UINT32_MAX ? UINT32_MAX : static_cast<uint32_t>(total);
}

// Waits at most waitMs (-1: no limit) for fd to be ready for events; -1 with
// *error set when the line failed or hung up, else 0.
int WaitReady(int fd, short events, long waitMs, int *error) {
    pollfd p{fd, events, 0};
    const int ready = poll(&p, 1, static_cast<int>(std::min<long>(waitMs, INT_MAX)));
    if (ready < 0 && errno != EINTR) {
        *error = errno;
        return -1;
    }
    if (ready > 0 && (p.revents & (POLLHUP | POLLERR | POLLNVAL)) && !(p.revents & events)) {
        *error = EIO;
        return -1;
    }
    return 0;
}

} // namespace

SerialIo::~SerialIo() { Close(); }

std::unique_ptr<SerialIo> SerialIo::Open(const std::string &nameOrPath, int *error) {
    int ignored = 0;
    int &err = error ? *error : ignored;
    const auto path = ComNamespace::Resolve(nameOrPath);
    if (!path) {
        err = ENOENT;
        return nullptr;
    }
    struct stat st {};
    if (stat(path->c_str(), &st) != 0) {
        err = errno;
        return nullptr;
    }
    if (!S_ISCHR(st.st_mode)) {
        err = ENOTTY;
        return nullptr;
    }
    const int fd = ::open(path->c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        err = errno;
        return nullptr;
    }
    if (!isatty(fd)) {
        ::close(fd);
        err = ENOTTY;
        return nullptr;
    }
    // TIOCEXCL does not stop root; a lock does, also within one process.
    if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
        err = errno == EWOULDBLOCK ? EBUSY : errno;
        ::close(fd);
        return nullptr;
    }
    err = 0;
    return std::unique_ptr<SerialIo>(new SerialIo(fd));
}

bool SerialIo::ReadState() {
    termios2 tio{};
    if (ioctl(fd_, TCGETS2, &tio) != 0) {
        lastError_ = errno;
        return false;
    }
    return true;
}

bool SerialIo::Configure(const Config &config) {
    if (config.baudRate == 0 || config.dataBits < kMinDataBits || config.dataBits > kMaxDataBits ||
        config.parity < kParityNone || config.parity > kParitySpace || config.stopBits < 0 ||
        config.stopBits > kStopTwo || config.flow < 0 || config.flow > kFlowXonXoff) {
        lastError_ = EINVAL;
        return false;
    }
    termios2 tio{};
    if (ioctl(fd_, TCGETS2, &tio) != 0) {
        lastError_ = errno;
        return false;
    }
    tio.c_iflag &=
        ~(IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR | ICRNL | IXON | IXOFF | IXANY | INPCK);
    tio.c_oflag &= ~OPOST;
    tio.c_lflag &= ~(ECHO | ECHONL | ICANON | ISIG | IEXTEN);
    tio.c_cflag &= ~(CBAUD | (CBAUD << IBSHIFT) | CSIZE | PARENB | PARODD | CMSPAR | CSTOPB | CRTSCTS);
    tio.c_cflag |= BOTHER | (BOTHER << IBSHIFT) | CLOCAL | CREAD | SizeBits(config.dataBits);
    tio.c_ispeed = config.baudRate;
    tio.c_ospeed = config.baudRate;
    switch (config.parity) {
    case kParityOdd:
        tio.c_cflag |= PARENB | PARODD;
        break;
    case kParityEven:
        tio.c_cflag |= PARENB;
        break;
    case kParityMark:
        tio.c_cflag |= PARENB | CMSPAR | PARODD;
        break;
    case kParitySpace:
        tio.c_cflag |= PARENB | CMSPAR;
        break;
    default:
        break;
    }
    if (config.stopBits == kStopTwo) {
        tio.c_cflag |= CSTOPB;
    }
    // termios couples CTS output flow with RTS handshake; DSR flow and DTR
    // handshake have no counterpart and are accepted without effect.
    if (config.flow >= 1 && config.flow <= 3) {
        tio.c_cflag |= CRTSCTS;
    } else if (config.flow == kFlowXonXoff) {
        tio.c_iflag |= IXON | IXOFF;
        tio.c_cc[VSTART] = kXon;
        tio.c_cc[VSTOP] = kXoff;
    }
    // VMIN 1: a non-blocking read then says EAGAIN for "no data" and 0 only
    // for a hang-up.
    tio.c_cc[VMIN] = 1;
    tio.c_cc[VTIME] = 0;
    if (ioctl(fd_, TCSETS2, &tio) != 0) {
        lastError_ = errno;
        return false;
    }
    return true;
}

bool SerialIo::SetBaudRate(uint32_t baudRate) {
    if (baudRate == 0) {
        lastError_ = EINVAL;
        return false;
    }
    termios2 tio{};
    if (ioctl(fd_, TCGETS2, &tio) != 0) {
        lastError_ = errno;
        return false;
    }
    tio.c_cflag &= ~(CBAUD | (CBAUD << IBSHIFT));
    tio.c_cflag |= BOTHER | (BOTHER << IBSHIFT);
    tio.c_ispeed = baudRate;
    tio.c_ospeed = baudRate;
    if (ioctl(fd_, TCSETS2, &tio) != 0) {
        lastError_ = errno;
        return false;
    }
    return true;
}

long SerialIo::Read(uint8_t *buffer, size_t length) {
    if (fd_ < 0) {
        lastError_ = EBADF;
        return -1;
    }
    if (length == 0) {
        return 0;
    }
    const uint32_t start = TickCount32();
    const uint32_t totalBudget = Total(timeouts_.readTotalMultiplier, timeouts_.readTotalConstant, length);
    uint32_t lastByte = start;
    size_t got = 0;
    while (got < length) {
        const ssize_t n = ::read(fd_, buffer + got, length - got);
        if (n > 0) {
            got += static_cast<size_t>(n);
            lastByte = TickCount32();
            continue;
        }
        if (n == 0 || (errno != EAGAIN && errno != EINTR)) {
            // 0 is the far side hanging up; bytes already read are kept and
            // the next call reports the failure.
            lastError_ = n == 0 ? EIO : errno;
            return got > 0 ? static_cast<long>(got) : -1;
        }
        if (errno == EINTR) {
            continue;
        }
        // Whichever limit applies first ends the read; none applies while
        // nothing came and there is no total (wait -1: no limit).
        long wait = -1;
        bool limited = false;
        if (totalBudget > 0) {
            wait = Remaining(start, totalBudget);
            limited = true;
        }
        if (got > 0 && timeouts_.readInterval > 0) {
            const long interval = Remaining(lastByte, timeouts_.readInterval);
            wait = limited ? std::min(wait, interval) : interval;
            limited = true;
        }
        if (limited && wait <= 0) {
            break;
        }
        if (WaitReady(fd_, POLLIN, wait, &lastError_) < 0) {
            return got > 0 ? static_cast<long>(got) : -1;
        }
    }
    return static_cast<long>(got);
}

uint32_t SerialIo::WriteBudget(size_t length) const {
    return Total(timeouts_.writeTotalMultiplier, timeouts_.writeTotalConstant, length);
}

int SerialIo::WaitForRoom(long waitMs) { return WaitReady(fd_, POLLOUT, waitMs, &lastError_); }

long SerialIo::Write(const uint8_t *buffer, size_t length) {
    if (fd_ < 0) {
        lastError_ = EBADF;
        return -1;
    }
    const uint32_t start = TickCount32();
    const uint32_t budget = WriteBudget(length);
    size_t done = 0;
    // After a partial write the line is full: wait for room before trying
    // again rather than asking once more to hear EAGAIN.
    bool full = false;
    while (done < length) {
        if (!full) {
            const ssize_t n = ::write(fd_, buffer + done, length - done);
            if (n > 0) {
                done += static_cast<size_t>(n);
                full = done < length;
                continue;
            }
            if (n < 0 && errno == EINTR) {
                continue;
            }
            if (n < 0 && errno != EAGAIN) {
                lastError_ = errno;
                return done > 0 ? static_cast<long>(done) : -1;
            }
        }
        full = false;
        long wait = -1;
        if (budget > 0) {
            wait = Remaining(start, budget);
            if (wait <= 0) {
                break;
            }
        }
        if (WaitForRoom(wait) < 0) {
            return done > 0 ? static_cast<long>(done) : -1;
        }
    }
    return static_cast<long>(done);
}

long SerialIo::WriteSome(const uint8_t *buffer, size_t length, uint32_t waitMs) {
    if (fd_ < 0) {
        lastError_ = EBADF;
        return -1;
    }
    if (length == 0) {
        return 0;
    }
    const uint32_t start = TickCount32();
    const uint32_t budget = WriteBudget(length);
    const uint32_t limit = budget > 0 ? std::min(waitMs, budget) : waitMs;
    for (;;) {
        // A line that took only part of the last write has no room yet:
        // waiting first saves the write that would only say EAGAIN (a
        // syscall per refill of the line's small buffer on a fast stream).
        if (lineFull_) {
            lineFull_ = false;
            const long wait = Remaining(start, limit);
            if (wait > 0 && WaitForRoom(wait) < 0) {
                return -1;
            }
        }
        const ssize_t n = ::write(fd_, buffer, length);
        if (n > 0) {
            lineFull_ = static_cast<size_t>(n) < length;
            return static_cast<long>(n);
        }
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n < 0 && errno != EAGAIN) {
            lastError_ = errno;
            return -1;
        }
        lineFull_ = true;
        if (Remaining(start, limit) <= 0) {
            return 0;
        }
    }
}

bool SerialIo::Purge() {
    if (ioctl(fd_, TCFLSH, TCIOFLUSH) != 0) {
        lastError_ = errno;
        return false;
    }
    lineFull_ = false;
    return true;
}

bool SerialIo::Drain(uint32_t stallMs) {
    int queued = 0;
    if (ioctl(fd_, TIOCOUTQ, &queued) != 0) {
        lastError_ = errno;
        return false;
    }
    // Not tcdrain: it waits without limit for a line that is stuck.
    uint32_t lastProgress = TickCount32();
    while (queued > 0) {
        if (Remaining(lastProgress, stallMs) <= 0) {
            lastError_ = ETIMEDOUT;
            return false;
        }
        SleepMs(kDrainPollMs);
        int now = 0;
        if (ioctl(fd_, TIOCOUTQ, &now) != 0) {
            lastError_ = errno;
            return false;
        }
        if (now < queued) {
            lastProgress = TickCount32();
        }
        queued = now;
    }
    return true;
}

bool SerialIo::PurgeInput() {
    if (ioctl(fd_, TCFLSH, TCIFLUSH) != 0) {
        lastError_ = errno;
        return false;
    }
    return true;
}

bool SerialIo::SetRts(bool on) {
    int bits = TIOCM_RTS;
    if (ioctl(fd_, on ? TIOCMBIS : TIOCMBIC, &bits) != 0) {
        // A pty has no modem lines: the line is simply not there to set.
        if (errno == ENOTTY) {
            return true;
        }
        lastError_ = errno;
        return false;
    }
    return true;
}

bool SerialIo::Close() {
    if (fd_ < 0) {
        return true;
    }
    const int rc = ::close(fd_);
    fd_ = -1;
    if (rc != 0) {
        lastError_ = errno;
        return false;
    }
    return true;
}

} // namespace vrdn::platform
