// The pty transport seen from the host's side of the line.

#include <gtest/gtest.h>

#include <condition_variable>
#include <fcntl.h>
#include <mutex>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include "phonesim/PtyTransport.h"
#include "phonesim/ScriptResponder.h"
#include "vrdn/testing/TempDir.h"

using vrdn::phonesim::PtyTransport;
using vrdn::phonesim::ScriptResponder;

namespace {

using namespace std::chrono_literals;

// The host end: the published entry opened raw (or left cooked).
class Host {
public:
    explicit Host(const std::filesystem::path &entry, bool raw = true) {
        // O_NOCTTY stops the test process from taking the pty as its controlling terminal.
        fd_ = open(entry.c_str(), O_RDWR | O_NOCTTY);
        if (raw && fd_ >= 0) {
            termios tio{};
            tcgetattr(fd_, &tio);
            // Raw mode turns off line processing, so the bytes cross unchanged.
            cfmakeraw(&tio);
            tcsetattr(fd_, TCSANOW, &tio);
        }
    }
    ~Host() {
        if (fd_ >= 0) {
            close(fd_);
        }
    }
    bool IsOpen() const { return fd_ >= 0; }
    void Write(const std::vector<uint8_t> &bytes) {
        // An ASSERT inside this helper returns from Write only, and the test continues.
        ASSERT_EQ(ssize_t(bytes.size()), write(fd_, bytes.data(), bytes.size()));
    }
    // What arrives within the time limit.
    std::vector<uint8_t> Read(size_t count, int limitMs = 2000) {
        // Gathers bytes until count arrive or a wait sees no data for limitMs. The limit applies
        // to each wait, so a slow trickle can take longer overall.
        std::vector<uint8_t> got;
        while (got.size() < count) {
            pollfd p{fd_, POLLIN, 0};
            // A return of 0 is a timeout and a negative one is an error. A hang-up without POLLIN
            // also ends the read.
            if (poll(&p, 1, limitMs) <= 0 || !(p.revents & POLLIN)) {
                break;
            }
            uint8_t buffer[256];
            const ssize_t n = read(fd_, buffer, sizeof(buffer));
            if (n <= 0) {
                break;
            }
            got.insert(got.end(), buffer, buffer + n);
        }
        return got;
    }
    // Lets a test poll the descriptor itself for a hang-up.
    int Descriptor() const { return fd_; }

private:
    int fd_ = -1;
};

TEST(PtyTransportTest, PublishesTheEntryAndItsDescription) {
    vrdn::testing::TempDir dir;
    PtyTransport phone;
    ASSERT_TRUE(phone.Open());
    ASSERT_TRUE(phone.Publish(dir.Path(), 5));
    EXPECT_EQ(phone.SlavePath(), std::filesystem::read_symlink(dir / "COM5").string());
    EXPECT_EQ("Veradyne USB to Serial\n", vrdn::testing::TempDir::ReadFile(dir / "COM5.desc"));
    // Publishing again as port 6 removes COM5. The empty description leaves no COM6.desc.
    ASSERT_TRUE(phone.Publish(dir.Path(), 6, ""));
    EXPECT_FALSE(std::filesystem::exists(dir / "COM5"));
    EXPECT_FALSE(std::filesystem::exists(dir / "COM6.desc"));
    phone.Unpublish();
    EXPECT_TRUE(std::filesystem::is_empty(dir.Path()));
}

TEST(PtyTransportTest, HostClosingAndReopeningDoesNotHangThePhoneUp) {
    vrdn::testing::TempDir dir;
    auto script = std::make_shared<ScriptResponder>(
        std::vector<ScriptResponder::Step>{{{0x01}, {0xA1}}, {{0x02}, {0xA2}}});
    PtyTransport phone(script);
    ASSERT_TRUE(phone.Open());
    ASSERT_TRUE(phone.Publish(dir.Path(), 5));
    {
        Host host(dir / "COM5");
        host.Write({0x01});
        EXPECT_EQ(std::vector<uint8_t>{0xA1}, host.Read(1));
    }
    Host again(dir / "COM5");
    again.Write({0x02});
    EXPECT_EQ(std::vector<uint8_t>{0xA2}, again.Read(1));
    // Done shows that both steps ran across the reopen.
    EXPECT_TRUE(script->Done());
    EXPECT_TRUE(phone.Record().Violations().empty());
}

TEST(PtyTransportTest, CookedHostLineIsCaughtByThePhone) {
    vrdn::testing::TempDir dir;
    // The script expects LF then 0x03, with no reply. A cooked line turns the LF into CR LF, so
    // the first byte cannot match.
    auto script = std::make_shared<ScriptResponder>(std::vector<ScriptResponder::Step>{{{'\n', 0x03}, {}}});
    PtyTransport phone(script);
    ASSERT_TRUE(phone.Open());
    ASSERT_TRUE(phone.Publish(dir.Path(), 5));
    Host host(dir / "COM5", false);
    host.Write({'\n', 0x03});
    // There is no reply to wait for, so a fixed pause gives the reader time to take the bytes.
    std::this_thread::sleep_for(300ms);
    // A cooked line sends LF as CR LF: the phone does not accept it.
    EXPECT_FALSE(phone.Record().Violations().empty());
}

TEST(PtyTransportTest, FaultsSilenceDisconnectAndHangUp) {
    vrdn::testing::TempDir dir;
    auto script = std::make_shared<ScriptResponder>(std::vector<ScriptResponder::Step>{{{0x01}, {0xA1}}});
    PtyTransport phone(script);
    ASSERT_TRUE(phone.Open());
    ASSERT_TRUE(phone.Publish(dir.Path(), 5));
    Host host(dir / "COM5");
    // While silent, the phone still records what arrives, but the host gets no answer within 300
    // ms.
    phone.SetSilent(true);
    host.Write({0x01});
    EXPECT_TRUE(host.Read(1, 300).empty());
    EXPECT_EQ(std::vector<uint8_t>{0x01}, phone.Record().Bytes());
    phone.SetSilent(false);
    // The host sends only two more bytes after this call. The test therefore expects the hang-up
    // once three bytes have arrived in total, counting the earlier 0x01.
    phone.DisconnectAfter(3);
    host.Write({0x09, 0x09});
    ASSERT_TRUE(phone.Record().WaitForBytes(3, 2s));
    std::this_thread::sleep_for(100ms);
    // The line is hung up: the host's read sees the end.
    pollfd p{host.Descriptor(), POLLIN, 0};
    // A result of 1 with POLLHUP or POLLERR means the phone's end of the pty was closed.
    ASSERT_EQ(1, poll(&p, 1, 1000));
    EXPECT_TRUE(p.revents & (POLLHUP | POLLERR));
}

// Holds the reader inside OnBytes until released.
class HeldSide : public vrdn::phonesim::PhoneSide {
public:
    // Holds the transport's reader thread inside the callback until Release, so a test can act
    // while the reader is busy.
    void OnBytes(const uint8_t *, size_t, vrdn::phonesim::Link &) override {
        std::unique_lock lock(mutex_);
        inside_ = true;
        // Wakes WaitInside before this thread starts waiting for Release.
        changed_.notify_all();
        changed_.wait(lock, [this] { return released_; });
    }
    void WaitInside() {
        std::unique_lock lock(mutex_);
        changed_.wait(lock, [this] { return inside_; });
    }
    void Release() {
        std::lock_guard lock(mutex_);
        released_ = true;
        changed_.notify_all();
    }

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    bool inside_ = false;
    bool released_ = false;
};

TEST(PtyTransportTest, DisconnectFromAnotherThreadDoesNotWaitForThePhoneSide) {
    vrdn::testing::TempDir dir;
    auto side = std::make_shared<HeldSide>();
    PtyTransport phone(side);
    ASSERT_TRUE(phone.Open());
    ASSERT_TRUE(phone.Publish(dir.Path(), 5));
    Host host(dir / "COM5");
    host.Write({0x01});
    side->WaitInside();
    // A phone side may drop its line from a thread of its own while the
    // reader is busy: that must not wait for the reader.
    phone.Disconnect();
    // HungUp is true at once, even though the reader is still held.
    EXPECT_TRUE(phone.HungUp());
    // The line is still open while the reader is held, yet nothing goes out.
    phone.Send(std::vector<uint8_t>{0xEE});
    EXPECT_TRUE(host.Read(1, 200).empty());
    // Once released, the reader finishes its work, and only then does the host see the hang-up.
    side->Release();
    pollfd p{host.Descriptor(), POLLIN, 0};
    ASSERT_EQ(1, poll(&p, 1, 2000));
    EXPECT_TRUE(p.revents & (POLLHUP | POLLERR));
}

TEST(PtyTransportTest, PacedLineTakesNoMoreThanItsRateAndALeanOneKeepsNoBytes) {
    vrdn::testing::TempDir dir;
    PtyTransport::Options options;
    // Paced at 8192 bytes a second. With keepRawBytes false, Record keeps no bytes, while
    // BytesReceived still counts them.
    options.bytesPerSecond = 8192;
    options.keepRawBytes = false;
    // The start time is taken before Open, so the elapsed time covers the whole life of the line.
    const auto start = std::chrono::steady_clock::now();
    // There is no phone side here: the bytes are only counted.
    PtyTransport phone(nullptr, options);
    ASSERT_TRUE(phone.Open());
    ASSERT_TRUE(phone.Publish(dir.Path(), 5));
    Host host(dir / "COM5");
    host.Write(std::vector<uint8_t>(8192, 0x5A));
    // Waits up to ten seconds for all bytes, checking every 10 ms.
    while (phone.BytesReceived() < 8192 && std::chrono::steady_clock::now() - start < 10s) {
        std::this_thread::sleep_for(10ms);
    }
    EXPECT_EQ(8192u, phone.BytesReceived());
    // 8192 bytes at 8192 bytes a second: the last of them are due a second
    // after the line opened.
    EXPECT_GE(std::chrono::steady_clock::now() - start, 950ms);
    EXPECT_TRUE(phone.Record().Bytes().empty());
}

} // namespace
