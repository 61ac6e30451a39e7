#pragma once
// What every download test stands on: its own temp folder and COM folder,
// short time-out units, phones on ptys published as COMn, port records.

#include <asm/termbits.h>
#include <fcntl.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "phonesim/PhoneSide.h"
#include "phonesim/PtyTransport.h"
#include "sorvind_port.h"
#include "vrdn/platform/clock.h"
#include "vrdn/testing/ScopedEnv.h"
#include "vrdn/testing/TempDir.h"

namespace sorvind_test {

using Bytes = std::vector<uint8_t>;

// A read unit of 100 ms and a write unit of 1 s; the COM read rule (1000 ms
// per read call) keeps its real length.
constexpr uint32_t kTimeoutDivisor = 600;

class DownloadTest : public ::testing::Test {
protected:
    DownloadTest() : comDir_(dir_ / "com"), comEnv_("VRDN_COM_DIR", comDir_.string()) {
        std::filesystem::create_directories(comDir_);
        vrdn::platform::testing::SetTimeoutDivisor(kTimeoutDivisor);
    }
    ~DownloadTest() override { vrdn::platform::testing::SetTimeoutDivisor(1); }

    // A phone playing side (null: it only records) on COM<port>.
    vrdn::phonesim::PtyTransport &Phone(int port, std::shared_ptr<vrdn::phonesim::PhoneSide> side = nullptr) {
        phones_.push_back(std::make_unique<vrdn::phonesim::PtyTransport>(std::move(side)));
        vrdn::phonesim::PtyTransport &phone = *phones_.back();
        EXPECT_TRUE(phone.Open());
        EXPECT_TRUE(phone.Publish(comDir_, port));
        return phone;
    }

    // A zero-filled record with the name and speed code.
    static ComPortRecord Record(const char *name, uint8_t speedCode = 0x88) {
        ComPortRecord record;
        std::memset(&record, 0, sizeof record);
        std::strncpy(record.portName, name, sizeof record.portName - 1);
        record.speedCode = speedCode;
        return record;
    }

    // The line rate the host set, as the phone's side of the pty sees it.
    static uint32_t LineRate(const vrdn::phonesim::PtyTransport &phone) {
        termios2 tio{};
        if (ioctl(phone.MasterDescriptor(), TCGETS2, &tio) != 0) {
            return 0;
        }
        return tio.c_ospeed;
    }

    std::string WriteFile(const std::string &name, const Bytes &bytes) {
        return dir_.WriteFile(name, std::string(bytes.begin(), bytes.end())).string();
    }
    std::string WriteFile(const std::string &name, const std::string &bytes) {
        return dir_.WriteFile(name, bytes).string();
    }
    // A file of length bytes that takes no room: reads give zeros.
    std::string SparseFile(const std::string &name, uint64_t length) {
        const std::string path = (dir_ / name).string();
        const int fd = ::open(path.c_str(), O_CREAT | O_WRONLY | O_TRUNC, 0644);
        EXPECT_GE(fd, 0);
        EXPECT_EQ(::ftruncate(fd, static_cast<off_t>(length)), 0);
        ::close(fd);
        return path;
    }
    static Bytes ReadFile(const std::string &path) {
        const std::string text = vrdn::testing::TempDir::ReadFile(path);
        return Bytes(text.begin(), text.end());
    }

    vrdn::testing::TempDir dir_;
    std::filesystem::path comDir_;
    vrdn::testing::ScopedEnv comEnv_;
    std::vector<std::unique_ptr<vrdn::phonesim::PtyTransport>> phones_;
};

// Bytes 0, 1, 2, ... of the given length, varied by seed.
inline Bytes Pattern(size_t length, uint8_t seed = 0) {
    Bytes bytes(length);
    for (size_t i = 0; i < length; ++i) {
        bytes[i] = static_cast<uint8_t>(i * 7 + seed + (i >> 8));
    }
    return bytes;
}

} // namespace sorvind_test
