/*
 * Times moving size bytes through a fresh pseudo-terminal in raw mode. The calling thread writes
 * 64 KiB chunks into the terminal side while a second thread reads and discards them on the master
 * side. The seconds run from before the reader starts until it is joined. Descriptor closes both
 * ends on every return, including the early -1 returns.
 */
#include "RawPtyRate.h"

#include <chrono>
#include <cstdlib>
#include <fcntl.h>
#include <termios.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include "Placement.h"

namespace bench {

namespace {
// Size of every write and of the reader's buffer. The last write is shorter: size 100 KiB gives 64
// KiB, then 36 KiB.
constexpr size_t kChunk = 64 * 1024;

// Holds one descriptor and closes it once. A negative value from a failed open is kept but never
// closed, so the open's result can be stored directly.
class Descriptor {
public:
    explicit Descriptor(int fd) : fd_(fd) {}
    ~Descriptor() {
        if (fd_ >= 0)
            ::close(fd_);
    }
    Descriptor(const Descriptor &) = delete;
    Descriptor &operator=(const Descriptor &) = delete;
    int Get() const { return fd_; }

private:
    int fd_;
};
} // namespace

double RawPtySeconds(size_t size) {
    Descriptor master(posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC));
    if (master.Get() < 0 || grantpt(master.Get()) != 0 || unlockpt(master.Get()) != 0)
        return -1;
    Descriptor slave(::open(ptsname(master.Get()), O_RDWR | O_NOCTTY | O_CLOEXEC));
    if (slave.Get() < 0)
        return -1;
    // Raw mode turns off echo and line processing, so the master reads exactly the bytes written.
    termios raw{};
    tcgetattr(slave.Get(), &raw);
    cfmakeraw(&raw);
    tcsetattr(slave.Get(), TCSANOW, &raw);

    // The clock starts before the reader thread is created, so thread start-up counts in the
    // result.
    const auto start = std::chrono::steady_clock::now();
    RunOn(Side::Host);
    std::thread reader([&] {
        RunOn(Side::Phone);
        std::vector<char> buffer(kChunk);
        size_t got = 0;
        while (got < size) {
            const ssize_t n = ::read(master.Get(), buffer.data(), buffer.size());
            // End of file or an error ends the reader before size bytes arrive.
            if (n <= 0)
                return;
            got += static_cast<size_t>(n);
        }
    });
    const std::vector<char> chunk(kChunk, 0x5A);
    for (size_t sent = 0; sent < size;) {
        // Partial writes only advance sent by n. The chunk is all 0x5A, so restarting from its
        // first byte sends the same content.
        const ssize_t n = ::write(slave.Get(), chunk.data(), std::min(kChunk, size - sent));
        if (n <= 0)
            break;
        sent += static_cast<size_t>(n);
    }
    reader.join();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

} // namespace bench
