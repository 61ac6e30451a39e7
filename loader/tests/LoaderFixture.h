/*
 * Sets up each loader test in a fresh temporary folder: the constructor points three environment
 * variables at a COM folder, an ini file and a state folder inside it, shortens time-outs by
 * kTimeoutDivisor and hooks a callback handler onto the "logger.Kestrant" logger, so each line
 * handed to that handler is kept in log_. Tests then publish simulated phones with Phone and count
 * logged lines with LogLinesWith. The destructor tears down in a set order: loaders, then ports,
 * then phone transports, then the logger, and it puts the divisor back to 1. RecordingSink keeps
 * job events in arrival order, and Bytes and AsVector make repeatable test data.
 */
#pragma once
// What every loader test stands on: its own temp folder, COM folder, ini
// file and state folder, short time-outs, and phones published on ptys as
// COMn for the port library to find.

#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "halvex/Port.h"
#include "halvex/PortManager.h"
#include "kestrant/IJobEventSink.h"
#include "kestrant/LoaderManager.h"
#include "ostrel/LogManager.h"
#include "phonesim/PhoneSide.h"
#include "phonesim/PtyTransport.h"
#include "vrdn/platform/clock.h"
#include "vrdn/testing/ScopedEnv.h"
#include "vrdn/testing/TempDir.h"

namespace kestrant_test {

// 20 s reads become 1 s, the 1000 ms ROM pause 50 ms, Destroy's 3000 ms 150 ms.
constexpr uint32_t kTimeoutDivisor = 20;

// Only port number, baud rate, data bits and kind are set; every other PortSetting field keeps its
// default.
inline Port::PortSetting ComSetting(int port) {
    Port::PortSetting setting;
    setting.portNumber = port;
    setting.baudRate = 115200;
    setting.dataBits = 8;
    setting.portKind = Port::kKindCom;
    return setting;
}

class LoaderTest : public ::testing::Test {
protected:
    // The initialisers read dir_ and comDir_, so they rely on dir_ being declared first and
    // comDir_ before the ScopedEnv members.
    LoaderTest()
        : comDir_(dir_ / "com"), comEnv_("VRDN_COM_DIR", comDir_.string()),
          iniEnv_("VRDN_PROGRAM_INI", (dir_ / "program.ini").string()),
          stateEnv_("VRDN_STATE_DIR", (dir_ / "state").string()) {
        // Phone publishes its pty into this folder, so the folder has to exist before any test
        // calls Phone.
        std::filesystem::create_directories(comDir_);
        vrdn::platform::testing::SetTimeoutDivisor(kTimeoutDivisor);
        logger_ = LogManager::GetLogger("logger.Kestrant");
        // Capture casts its first argument back to LoaderTest, so the context given here must be
        // this, and the function is passed as an integer.
        logger_->AddHandler(LogHandlerKind::CallBack, false, Severity::Verbose,
                            reinterpret_cast<const char *>(this),
                            reinterpret_cast<intptr_t>(&LoaderTest::Capture), 0);
    }
    // Ports are released after the loaders and before the logger, which they still log through;
    // the divisor is set back so later tests in the same process get full time-outs.
    ~LoaderTest() override {
        LoaderManager::ReleaseAllLoaders();
        PortManager::ReleaseAllPorts(); // they log through the logger released below
        phones_.clear();
        LogManager::ReleaseLogger(logger_);
        vrdn::platform::testing::SetTimeoutDivisor(1);
    }

    // Log lines containing text.
    size_t LogLinesWith(const std::string &text) const {
        // Capture appends under this same mutex, so counting cannot overlap a line being added.
        std::lock_guard<std::mutex> guard(logMutex_);
        size_t count = 0;
        for (const std::string &line : log_) {
            // Lines are counted, not matches: a line holding text twice adds 1.
            count += line.find(text) != std::string::npos ? 1 : 0;
        }
        return count;
    }

    // A phone playing side on COM<port>.
    vrdn::phonesim::PtyTransport &Phone(int port, std::shared_ptr<vrdn::phonesim::PhoneSide> side) {
        // Each transport sits behind a unique_ptr, so the returned reference stays valid when
        // later calls grow the vector.
        phones_.push_back(std::make_unique<vrdn::phonesim::PtyTransport>(std::move(side)));
        vrdn::phonesim::PtyTransport &phone = *phones_.back();
        // EXPECT rather than ASSERT: a failed open or publish is reported, and the phone is still
        // returned.
        EXPECT_TRUE(phone.Open());
        EXPECT_TRUE(phone.Publish(comDir_, port));
        return phone;
    }

    // Returns the full path of the written file as a string.
    std::string WriteFile(const std::string &name, const std::string &bytes) {
        return dir_.WriteFile(name, bytes).string();
    }

    // Must stay the first data member; see the constructor's initialiser list.
    vrdn::testing::TempDir dir_;
    std::filesystem::path comDir_;
    vrdn::testing::ScopedEnv comEnv_;
    vrdn::testing::ScopedEnv iniEnv_;
    vrdn::testing::ScopedEnv stateEnv_;
    std::vector<std::unique_ptr<vrdn::phonesim::PtyTransport>> phones_;
    ILogger *logger_ = nullptr;

private:
    // Called through the log handler with the test object as self.
    static void Capture(void *self, const char *text) {
        auto *test = static_cast<LoaderTest *>(self);
        std::lock_guard<std::mutex> guard(test->logMutex_);
        test->log_.emplace_back(text);
    }
    mutable std::mutex logMutex_;
    std::vector<std::string> log_;
};

// Records what a job reports, in order: "S<state>" and "E<hex code>".
class RecordingSink : public IJobEventSink {
public:
    // The code is written as lowercase hex without a prefix, so 0x2550 is recorded as "E2550";
    // ports_ grows in step, so Ports()[i] is the port of Events()[i].
    void OnDeviceError(unsigned port, unsigned long code) override {
        std::lock_guard<std::mutex> guard(mutex_);
        char text[32];
        std::snprintf(text, sizeof text, "E%lx", code);
        events_.push_back(text);
        ports_.push_back(port);
    }
    void OnDeviceState(unsigned port, int state) override {
        std::lock_guard<std::mutex> guard(mutex_);
        events_.push_back("S" + std::to_string(state));
        ports_.push_back(port);
    }
    // Returns a copy taken under the lock, so callers can read it while events keep arriving.
    std::vector<std::string> Events() const {
        std::lock_guard<std::mutex> guard(mutex_);
        return events_;
    }
    std::vector<unsigned> Ports() const {
        std::lock_guard<std::mutex> guard(mutex_);
        return ports_;
    }

private:
    mutable std::mutex mutex_;
    std::vector<std::string> events_;
    std::vector<unsigned> ports_;
};

// Byte i is (i * 7 + seed) & 0xFF; seed 3 gives 0x03, 0x0A, 0x11, and since 7 is odd the pattern
// repeats every 256 bytes.
inline std::string Bytes(size_t size, unsigned seed) {
    std::string bytes(size, '\0');
    for (size_t i = 0; i < size; ++i) {
        bytes[i] = static_cast<char>((i * 7 + seed) & 0xFF);
    }
    return bytes;
}

// Copies the string's bytes into a vector for comparing with phone-side data.
inline std::vector<uint8_t> AsVector(const std::string &bytes) { return {bytes.begin(), bytes.end()}; }

} // namespace kestrant_test
