// Serial I/O on a pty: exclusive open, raw termios2, and the Windows-style
// time-outs emulated with poll.

#include <gtest/gtest.h>

#include <asm/termbits.h>
#include <atomic>
#include <chrono>
#include <fcntl.h>
#include <poll.h>
#include <stdlib.h>
#include <sys/ioctl.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include "vrdn/platform/serial_io.h"
#include "vrdn/testing/TempDir.h"

using vrdn::platform::SerialIo;
using Clock = std::chrono::steady_clock;

namespace {

class SerialIoTest : public ::testing::Test {
protected:
    SerialIoTest() {
        master_ = posix_openpt(O_RDWR | O_NOCTTY);
        grantpt(master_);
        unlockpt(master_);
        path_ = ptsname(master_);
        keep_ = open(path_.c_str(), O_RDWR | O_NOCTTY);
    }
    ~SerialIoTest() override {
        if (master_ >= 0) {
            close(master_);
        }
        close(keep_);
    }
    std::unique_ptr<SerialIo> OpenRaw(SerialIo::Config config = {}) {
        int error = -1;
        auto io = SerialIo::Open(path_, &error);
        EXPECT_NE(nullptr, io) << error;
        if (io) {
            EXPECT_TRUE(io->Configure(config));
        }
        return io;
    }
    termios2 Settings(const SerialIo &io) const {
        termios2 tio{};
        ioctl(io.Descriptor(), TCGETS2, &tio);
        return tio;
    }
    static long Ms(Clock::time_point start) {
        return static_cast<long>(
            std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count());
    }

    int master_ = -1;
    int keep_ = -1;
    std::string path_;
};

TEST_F(SerialIoTest, OpenIsExclusiveAndOnlyForTtys) {
    auto first = OpenRaw();
    int error = 0;
    EXPECT_EQ(nullptr, SerialIo::Open(path_, &error));
    EXPECT_EQ(EBUSY, error);
    first.reset();
    EXPECT_NE(nullptr, SerialIo::Open(path_, &error));

    vrdn::testing::TempDir dir;
    const auto file = dir.WriteFile("plain", "x");
    EXPECT_EQ(nullptr, SerialIo::Open(file.string(), &error));
    EXPECT_EQ(ENOTTY, error);
    EXPECT_EQ(nullptr, SerialIo::Open("/dev/null", &error));
    EXPECT_EQ(ENOTTY, error);
    EXPECT_EQ(nullptr, SerialIo::Open((dir / "none").string(), &error));
    EXPECT_EQ(ENOENT, error);
}

TEST_F(SerialIoTest, ConfigureSetsRawModeAndTheLineSettings) {
    struct Case {
        const char *name;
        SerialIo::Config config;
        tcflag_t set;
        tcflag_t clear;
    };
    const Case cases[] = {
        {"8N1", {115200, 0, 8, 0, 0}, CS8, PARENB | PARODD | CMSPAR | CSTOPB | CRTSCTS},
        // A pty drops PARENB itself; the other parity bits stay visible.
        {"odd", {9600, 1, 7, 0, 0}, PARODD | CS7, CMSPAR},
        {"even, two stop bits", {9600, 2, 8, 2, 0}, CSTOPB, PARODD | CMSPAR},
        {"mark", {9600, 3, 8, 0, 0}, CMSPAR | PARODD, 0},
        {"space", {9600, 4, 8, 0, 0}, CMSPAR, PARODD},
        {"hardware flow", {921600, 0, 8, 0, 1}, CRTSCTS, 0},
        {"DSR flow has no counterpart", {921600, 0, 8, 0, 4}, 0, CRTSCTS},
    };
    auto io = OpenRaw();
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(io->Configure(c.config));
        const termios2 tio = Settings(*io);
        EXPECT_EQ(c.set, tio.c_cflag & c.set);
        EXPECT_EQ(0u, tio.c_cflag & c.clear);
        EXPECT_EQ(c.config.baudRate, tio.c_ospeed);
        EXPECT_EQ(0u, tio.c_lflag & (ICANON | ECHO | ISIG));
        EXPECT_EQ(0u, tio.c_oflag & OPOST);
        EXPECT_EQ(1, tio.c_cc[VMIN]);
    }
    ASSERT_TRUE(io->Configure({9600, 0, 8, 0, 5}));
    EXPECT_EQ(tcflag_t(IXON | IXOFF), Settings(*io).c_iflag & (IXON | IXOFF));
    EXPECT_EQ(17, Settings(*io).c_cc[VSTART]);
    for (const SerialIo::Config bad : {SerialIo::Config{9600, 0, 9, 0, 0}, SerialIo::Config{9600, 0, 4, 0, 0},
                                       SerialIo::Config{0, 0, 8, 0, 0}, SerialIo::Config{9600, 5, 8, 0, 0}}) {
        EXPECT_FALSE(io->Configure(bad));
        EXPECT_EQ(EINVAL, io->LastError());
    }
    EXPECT_FALSE(io->SetBaudRate(0));
    EXPECT_TRUE(io->SetBaudRate(57600));
    EXPECT_EQ(57600u, Settings(*io).c_ospeed);
}

TEST_F(SerialIoTest, ReadTotalTimeoutWithNothingToRead) {
    auto io = OpenRaw();
    io->SetTimeouts({100, 0, 300, 0, 0});
    uint8_t buffer[8];
    const auto start = Clock::now();
    EXPECT_EQ(0, io->Read(buffer, sizeof(buffer)));
    EXPECT_GE(Ms(start), 290);
    EXPECT_LT(Ms(start), 2000);
}

TEST_F(SerialIoTest, ReadReturnsAfterTheIntervalOnceBytesCame) {
    auto io = OpenRaw();
    io->SetTimeouts({100, 0, 5000, 0, 0});
    ASSERT_EQ(3, write(master_, "abc", 3));
    uint8_t buffer[8];
    const auto start = Clock::now();
    EXPECT_EQ(3, io->Read(buffer, sizeof(buffer)));
    EXPECT_LT(Ms(start), 2000);
    // Exactly the length asked: no waiting at all.
    ASSERT_EQ(2, write(master_, "de", 2));
    EXPECT_EQ(2, io->Read(buffer, 2));
}

TEST_F(SerialIoTest, TotalTimeoutEndsAReadThatBytesKeepFeeding) {
    // Bytes keep coming well within the interval, so one is usually being
    // taken in when the total runs out: only the total may end the read.
    auto io = OpenRaw();
    io->SetTimeouts({200, 0, 300, 0, 0});
    std::atomic<bool> stop{false};
    std::thread feeder([&] {
        for (int i = 0; i < 3000 && !stop; ++i) {
            if (write(master_, "x", 1) != 1)
                return;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    });
    std::vector<uint8_t> buffer(100000);
    const auto start = Clock::now();
    const long got = io->Read(buffer.data(), buffer.size());
    const long took = Ms(start);
    stop = true;
    feeder.join();
    EXPECT_GT(got, 0);
    EXPECT_LT(got, 100000);
    EXPECT_GE(took, 290);
    EXPECT_LT(took, 1500) << "the read went on past its total time-out";
}

TEST_F(SerialIoTest, HangUpIsAFailedReadAndWrite) {
    auto io = OpenRaw();
    io->SetTimeouts({100, 0, 1000, 10, 1000});
    close(keep_);
    keep_ = -1;
    close(master_);
    master_ = -1;
    uint8_t buffer[4];
    EXPECT_EQ(-1, io->Read(buffer, sizeof(buffer)));
    EXPECT_EQ(EIO, io->LastError());
    EXPECT_EQ(-1, io->Write(buffer, sizeof(buffer)));
}

TEST_F(SerialIoTest, WriteStopsAtItsTotalTimeoutWithAPartialCount) {
    auto io = OpenRaw();
    io->SetTimeouts({100, 0, 1000, 0, 200});
    std::vector<uint8_t> data(1 << 20, 0x5A); // more than the line holds
    const auto start = Clock::now();
    const long written = io->Write(data.data(), data.size());
    EXPECT_GT(written, 0);
    EXPECT_LT(written, static_cast<long>(data.size()));
    EXPECT_GE(Ms(start), 190);
}

// The call a timed write makes: with the port's own time-outs one call for
// 32 KiB may last 1000 ms + 10 ms per byte; this one stops at its own wait.
TEST_F(SerialIoTest, WriteSomeReturnsOnProgressAndWaitsOnlyWhileNothingGoesOut) {
    auto io = OpenRaw();
    io->SetTimeouts({100, 0, 1000, 10, 1000});
    std::vector<uint8_t> data(1 << 20, 0x5A); // more than the line holds
    constexpr uint32_t kLongWaitMs = 60000;

    // The line takes a part: the call returns it without waiting for room.
    auto start = Clock::now();
    const long first = io->WriteSome(data.data(), data.size(), kLongWaitMs);
    EXPECT_GT(first, 0);
    EXPECT_LT(first, static_cast<long>(data.size()));
    EXPECT_LT(Ms(start), kLongWaitMs / 2);

    // The pty moves bytes on inside the kernel for a moment after a write;
    // once it takes nothing more, a call ends after the wait given.
    while (io->WriteSome(data.data(), data.size(), 50) > 0) {
    }
    start = Clock::now();
    EXPECT_EQ(0, io->WriteSome(data.data(), data.size(), 200));
    EXPECT_GE(Ms(start), 190);
    EXPECT_LT(Ms(start), kLongWaitMs / 2);

    // The far side reads during the wait: the call returns what went out.
    std::atomic<bool> done{false};
    std::thread reader([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        std::vector<uint8_t> buffer(4096);
        while (!done) {
            pollfd p{master_, POLLIN, 0};
            if (poll(&p, 1, 10) > 0) {
                EXPECT_GT(read(master_, buffer.data(), buffer.size()), 0);
            }
        }
    });
    start = Clock::now();
    EXPECT_GT(io->WriteSome(data.data(), data.size(), kLongWaitMs), 0);
    EXPECT_LT(Ms(start), kLongWaitMs / 2);
    done = true;
    reader.join();

    EXPECT_EQ(0, io->WriteSome(data.data(), 0, kLongWaitMs));
}

TEST_F(SerialIoTest, PurgeAndRtsOnAPty) {
    auto io = OpenRaw();
    io->SetTimeouts({100, 0, 200, 0, 0});
    ASSERT_EQ(3, write(master_, "xyz", 3));
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_TRUE(io->Purge());
    uint8_t buffer[4];
    EXPECT_EQ(0, io->Read(buffer, sizeof(buffer)));
    EXPECT_TRUE(io->SetRts(true));
    EXPECT_TRUE(io->SetRts(false));
    EXPECT_TRUE(io->Close());
    EXPECT_FALSE(io->IsOpen());
    EXPECT_EQ(-1, io->Read(buffer, 1));
}

// A peer that reads only after the close still gets every byte written:
// the drain waits for the output queue and only the input is dropped.
TEST_F(SerialIoTest, DrainAndInputPurgeKeepWhatWasWritten) {
    auto io = OpenRaw();
    io->SetTimeouts({100, 0, 200, 0, 0});
    // More than the peer's read buffer holds: the rest waits on the line.
    std::vector<uint8_t> data(8192);
    for (size_t i = 0; i < data.size(); ++i) {
        data[i] = static_cast<uint8_t>(i * 7 + (i >> 8));
    }
    ASSERT_EQ(long(data.size()), io->Write(data.data(), data.size()));
    ASSERT_EQ(3, write(master_, "xyz", 3));
    std::this_thread::sleep_for(std::chrono::milliseconds(50));

    const auto start = Clock::now();
    EXPECT_TRUE(io->Drain(3000));
    EXPECT_LT(Ms(start), 1000) << "a pty's queue is empty at once";
    EXPECT_TRUE(io->PurgeInput());
    uint8_t buffer[4];
    EXPECT_EQ(0, io->Read(buffer, sizeof(buffer))) << "the input is gone";
    EXPECT_TRUE(io->Close());

    std::vector<uint8_t> got;
    std::vector<uint8_t> chunk(4096);
    pollfd p{master_, POLLIN, 0};
    while (got.size() < data.size() && poll(&p, 1, 1000) > 0) {
        const ssize_t n = read(master_, chunk.data(), chunk.size());
        ASSERT_GT(n, 0);
        got.insert(got.end(), chunk.begin(), chunk.begin() + n);
    }
    EXPECT_EQ(got.size(), data.size());
    EXPECT_TRUE(got == data);
}

} // namespace
