// Throughput of the serial port's timed write and read through a pty against
// plain write and read loops on the same pty, with the same thread on the
// master side. Prints MB/s and the ratio; with --check it fails (exit 1) when
// either timed call reaches less than 90% of its plain loop.

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <poll.h>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

#include "halvex/SerialPort.h"
#include "ostrel/ILogger.h"

namespace {

// One unit of work: each timed port call, each plain write, and the master side's read and write
// buffers.
constexpr size_t kBlock = 64 * 1024;
// 1024 blocks of 64 KiB is 64 MiB per direction per run. The smoke run's 4 blocks move 256 KiB.
constexpr int kBlocks = 1024;
constexpr int kSmokeBlocks = 4;
constexpr double kRequiredRatio = 0.9;
// An odd count makes Median's middle element a single round: with 7 ratios it returns index 3.
constexpr int kRounds = 7;

// Drops every record: the figures are about the I/O path.
class NullLogger : public ILogger {
public:
    const char *GetName() override { return "bench"; }
    bool Publish(unsigned, LogRecord *) override { return true; }
    bool Log(unsigned, int, const char *, int, unsigned, bool, const char *, ...) override { return true; }
    bool AddHandler(unsigned, bool, int, const char *, intptr_t, int) override { return true; }
    int GetIndent() override { return 0; }
    int SetIndent(int) override { return 0; }
    void Indent() override {}
    int Unindent() override { return 0; }
};

// Opens the master end and keeps the slave's path. The slave is opened by name later, both by the
// port (through the COM5 link) and by the plain descriptor. The destructor closes only the master.
struct Pty {
    int master = -1;
    std::string slave;
    Pty() {
        master = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
        grantpt(master);
        unlockpt(master);
        slave = ptsname(master);
    }
    ~Pty() { close(master); }
};

using Clock = std::chrono::steady_clock;

double Seconds(Clock::time_point start) {
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// The master side: drains total bytes, or feeds total bytes.
void Drain(int fd, size_t total) {
    std::vector<uint8_t> buffer(kBlock);
    size_t got = 0;
    while (got < total) {
        const ssize_t n = read(fd, buffer.data(), buffer.size());
        if (n > 0) {
            got += static_cast<size_t>(n);
        } else if (n < 0 && errno != EINTR && errno != EAGAIN) {
            return;
        }
    }
}

// Writes total bytes in blocks of at most kBlock, retrying EINTR and EAGAIN and stopping on any
// other error. The last write is cut to the bytes still owed.
void Feed(int fd, size_t total) {
    std::vector<uint8_t> buffer(kBlock, 0x5A);
    size_t sent = 0;
    while (sent < total) {
        const ssize_t n = write(fd, buffer.data(), std::min(buffer.size(), total - sent));
        if (n > 0) {
            sent += static_cast<size_t>(n);
        } else if (n < 0 && errno != EINTR && errno != EAGAIN) {
            return;
        }
    }
}

// After sorting, returns the element at size / 2. With an even count this is the upper of the two
// middle values.
double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

struct Figures {
    double plain = 0;
    double port = 0;
};

// MB/s of body moving total bytes while side works the master end.
template <class Body> double Rate(void (*side)(int, size_t), int master, size_t total, Body body) {
    std::thread peer(side, master, total);
    const auto start = Clock::now();
    body();
    peer.join();
    return static_cast<double>(total) / Seconds(start) / 1e6;
}

// The plain and the timed run of a round, in the order asked.
template <class Plain, class Timed> Figures Both(bool portFirst, Plain plain, Timed timed) {
    Figures figures;
    if (portFirst) {
        figures.port = timed();
        figures.plain = plain();
    } else {
        figures.plain = plain();
        figures.port = timed();
    }
    return figures;
}

// The plain loop retries partial writes until each block is complete. The timed loop makes one
// WriteComPortWithTimeout call per block with timeout argument 10. In both cases Drain empties the
// master of the same total.
Figures WriteRound(Port &port, int plainFd, int master, int blocks, bool portFirst) {
    const size_t total = kBlock * static_cast<size_t>(blocks);
    std::vector<uint8_t> block(kBlock, 0xA5);
    const auto plain = [&] {
        return Rate(Drain, master, total, [&] {
            for (int i = 0; i < blocks; ++i) {
                size_t done = 0;
                while (done < kBlock) {
                    const ssize_t n = write(plainFd, block.data() + done, kBlock - done);
                    if (n > 0) {
                        done += static_cast<size_t>(n);
                    }
                }
            }
        });
    };
    const auto timed = [&] {
        return Rate(Drain, master, total, [&] {
            for (int i = 0; i < blocks; ++i) {
                port.WriteComPortWithTimeout(block.data(), kBlock, 10);
            }
        });
    };
    return Both(portFirst, plain, timed);
}

// The plain loop caps each read at the bytes still owed, so it stops exactly at total. The timed
// loop reads one block per ReadComPortWithTimeout call while Feed supplies the master side.
Figures ReadRound(Port &port, int plainFd, int master, int blocks, bool portFirst) {
    const size_t total = kBlock * static_cast<size_t>(blocks);
    std::vector<uint8_t> block(kBlock);
    const auto plain = [&] {
        return Rate(Feed, master, total, [&] {
            size_t got = 0;
            while (got < total) {
                const ssize_t n = read(plainFd, block.data(), std::min(kBlock, total - got));
                if (n > 0) {
                    got += static_cast<size_t>(n);
                }
            }
        });
    };
    const auto timed = [&] {
        return Rate(Feed, master, total, [&] {
            for (int i = 0; i < blocks; ++i) {
                port.ReadComPortWithTimeout(block.data(), kBlock, 10);
            }
        });
    };
    return Both(portFirst, plain, timed);
}

} // namespace

int main(int argc, char **argv) {
    bool check = false;
    bool smoke = false;
    for (int i = 1; i < argc; ++i) {
        check |= std::strcmp(argv[i], "--check") == 0;
        smoke |= std::strcmp(argv[i], "--smoke") == 0;
    }
    const int blocks = smoke ? kSmokeBlocks : kBlocks;
    // mkdtemp replaces the XXXXXX in place and creates the folder.
    char folder[] = "/tmp/vrdn-ports-bench-XXXXXX";
    if (!mkdtemp(folder)) {
        return 2;
    }
    // The port is given this folder before it opens. The link COM5 in it points at the pty slave,
    // matching portNumber 5.
    setenv("VRDN_COM_DIR", folder, 1);
    Pty pty;
    std::filesystem::create_symlink(pty.slave, std::string(folder) + "/COM5");
    NullLogger logger;
    Port::PortSetting setting;
    setting.portNumber = 5;
    setting.baudRate = 921600;
    setting.portKind = Port::kKindCom;
    SerialPort port(setting, &logger);
    // The plain loops use a descriptor on the same tty, set raw by the port.
    const int plainFd = open(pty.slave.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
    // Setup failures exit with 2, apart from the 1 used for a missed ratio.
    if (port.Open() != 0 || plainFd < 0) {
        std::fprintf(stderr, "cannot open the pty\n");
        return 2;
    }
    // Plain and timed runs alternate which goes first; the median of the per-round ratios
    // keeps a busy machine's noise out of the verdict.
    Figures write{}, read{};
    std::vector<double> writeRatios, readRatios;
    for (int round = 0; round < (smoke ? 1 : kRounds); ++round) {
        // Rounds 0, 2, 4 and 6 run the plain loop first; rounds 1, 3 and 5 run the port first.
        const bool portFirst = round % 2 == 1;
        const Figures w = WriteRound(port, plainFd, pty.master, blocks, portFirst);
        const Figures r = ReadRound(port, plainFd, pty.master, blocks, portFirst);
        // Ratios are taken within a round. The best rates, kept separately with max, are only
        // reported.
        writeRatios.push_back(w.port / w.plain);
        readRatios.push_back(r.port / r.plain);
        write.plain = std::max(write.plain, w.plain);
        write.port = std::max(write.port, w.port);
        read.plain = std::max(read.plain, r.plain);
        read.port = std::max(read.port, r.port);
    }
    close(plainFd);
    port.Close();
    // The descriptors are closed before the folder and its link are removed.
    std::filesystem::remove_all(folder);
    const double writeRatio = Median(writeRatios);
    const double readRatio = Median(readRatios);
    std::printf("write: plain %.1f MB/s, WriteComPortWithTimeout %.1f MB/s (median ratio %.0f%%)\n",
                write.plain, write.port, 100 * writeRatio);
    std::printf("read:  plain %.1f MB/s, ReadComPortWithTimeout %.1f MB/s (median ratio %.0f%%)\n",
                read.plain, read.port, 100 * readRatio);
    // Without --check, the ratios are only printed and the exit code is 0.
    if (check && (writeRatio < kRequiredRatio || readRatio < kRequiredRatio)) {
        std::printf("below %.0f%% of the plain loop\n", 100 * kRequiredRatio);
        return 1;
    }
    return 0;
}
