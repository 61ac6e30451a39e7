/*
 * Measures how fast one pty moves a given byte count, as a baseline for the download benchmark.
 * PtyCopySeconds opens a raw master/slave pair, starts a reader thread on the reading CPU that
 * drains the master, writes from the calling thread on the writing CPU into the slave, then joins
 * and returns the elapsed wall time.
 */
#include "PtyCopyRate.h"

#include <fcntl.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <thread>
#include <vector>

#include "CpuPair.h"

namespace usbbench {

namespace {
constexpr size_t kWritePiece = 32 * 1024;
constexpr size_t kReadPiece = 64 * 1024;

// Master and raw slave of one pty, closed together.
struct PtyPair {
    int master = -1;
    int slave = -1;

    PtyPair() {
        // Master and slave are opened in this order; any failed step leaves slave at -1, which is
        // the only failure the caller checks.
        master = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
        if (master < 0 || grantpt(master) != 0 || unlockpt(master) != 0)
            return;
        slave = ::open(ptsname(master), O_RDWR | O_NOCTTY | O_CLOEXEC);
        termios mode{};
        if (slave >= 0 && tcgetattr(slave, &mode) == 0) {
            // Raw mode stops the line discipline from echoing or translating bytes, so the master
            // reads back exactly what was written.
            cfmakeraw(&mode);
            tcsetattr(slave, TCSANOW, &mode);
        }
    }
    ~PtyPair() {
        for (int fd : {slave, master})
            if (fd >= 0)
                ::close(fd);
    }
    PtyPair(const PtyPair &) = delete;
    PtyPair &operator=(const PtyPair &) = delete;
};
} // namespace

double PtyCopySeconds(uint64_t bytes) {
    PtyPair pty;
    if (pty.slave < 0)
        return -1;
    // The clock starts before the reader thread is created, so thread start-up counts in the
    // figure.
    const auto begin = std::chrono::steady_clock::now();
    std::thread reader([&pty, bytes] {
        CpuPair::Chosen().Bind(CpuPair::Role::Reader);
        std::vector<char> into(kReadPiece);
        // The reader stops at the byte count, or early on end of file or a read error.
        for (uint64_t taken = 0; taken < bytes;) {
            const ssize_t got = ::read(pty.master, into.data(), into.size());
            if (got <= 0)
                break;
            taken += static_cast<uint64_t>(got);
        }
    });
    CpuPair::Chosen().Bind(CpuPair::Role::Writer);
    const std::vector<char> piece(kWritePiece, 0x3C);
    for (uint64_t given = 0; given < bytes;) {
        // The final write is cut to what is left: for 40 KiB that is 32 KiB, then 8 KiB.
        const ssize_t put = ::write(pty.slave, piece.data(), std::min<uint64_t>(piece.size(), bytes - given));
        if (put <= 0)
            break;
        given += static_cast<uint64_t>(put);
    }
    // Joining before stopping the clock counts the time until the last byte is read, not just
    // written.
    reader.join();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
}

} // namespace usbbench
