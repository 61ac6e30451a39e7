#pragma once
// Every flash-loader and fastboot test: its own folders and ini file, short
// time-outs, a simulated phone on a pty published as COM3 (or on the fake
// USB bus), the loader from the loader manager, and a capturing logger.

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "halvex/PortManager.h"
#include "kestrant/FlashFastboot.h"
#include "kestrant/LoaderManager.h"
#include "kestrant/VrdnKestrant.h"
#include "kestrant/VrdnKestrantTestHooks.h"
#include "phonesim/FakeUsbPhone.h"
#include "phonesim/FlashLoaderPhone.h"
#include "phonesim/PtyTransport.h"
#include "vrdn/platform/clock.h"
#include "vrdn/platform/fake_usb_backend.h"
#include "vrdn/platform/usb_backend.h"
#include "vrdn/testing/RecordingLogger.h"
#include "vrdn/testing/ScopedEnv.h"
#include "vrdn/testing/TempDir.h"

namespace kestrant_test {

using namespace std::chrono_literals;
using Descriptor = LoaderBase::Descriptor;
using vrdn::testing::RecordingLogger;

constexpr int kPort = 3;
// 20 s reads become 1 s.
constexpr uint32_t kTimeoutDivisor = 20;
constexpr unsigned long kKestrantMode = 0x00006000;      // device type 0: read-back chunks of 0x400
constexpr unsigned long kKestrantLargeMode = 0x04006000; // device type 4: chunks of 0x7000
constexpr unsigned long kFastbootMode = 0x00007000;
constexpr uint16_t kVendorId = 0x1234;
constexpr std::chrono::milliseconds kDrainLimit{500};
constexpr const char *kGuid = "{a1b2c3d4-0000-4000-8000-00000000abcd}";

// The port number of the running test's phone: 3 on the pty, the mapping
// number on the fake USB bus.
inline int &PhonePort() {
    static int port = kPort;
    return port;
}
inline std::string Kestrant(const std::string &text) {
    return "[Port" + std::to_string(PhonePort()) + "]Kestrant->" + text;
}
inline std::string FastBoot(const std::string &text) {
    return "[Port" + std::to_string(PhonePort()) + "]FlashFastBoot->" + text;
}

inline Descriptor MakeDescriptor(const std::string &name, const std::string &start, const std::string &size,
                                 const std::string &file, const std::string &backup = {}) {
    Descriptor descriptor;
    descriptor.SetField(Descriptor::Field::Name, name);
    descriptor.SetField(Descriptor::Field::StartAddress, start);
    descriptor.SetField(Descriptor::Field::Size, size);
    descriptor.SetField(Descriptor::Field::File, file);
    descriptor.SetField(Descriptor::Field::BackupPath, backup);
    return descriptor;
}

inline std::string Pattern(size_t size, unsigned seed) {
    std::string bytes(size, '\0');
    for (size_t at = 0; at < size; ++at)
        bytes[at] = static_cast<char>((at * 7 + seed + (at >> 9)) & 0xFF);
    return bytes;
}

inline std::vector<uint8_t> AsVector(const std::string &bytes) { return {bytes.begin(), bytes.end()}; }

// Progress reports of the running test, in order.
inline std::vector<unsigned> &ProgressCalls() {
    static std::vector<unsigned> calls;
    return calls;
}
inline void RecordProgress(int port, unsigned bytes) {
    EXPECT_EQ(port, PhonePort());
    ProgressCalls().push_back(bytes);
}

enum class Transport { Pty, Usb };

class LoaderTestBase : public ::testing::Test {
protected:
    LoaderTestBase()
        : comDir_(dir_ / "com"), comEnv_("VRDN_COM_DIR", comDir_.string()),
          iniEnv_("VRDN_PROGRAM_INI",
                  dir_.WriteFile("program.ini",
                                 "[WinusbPort]\nVendorId=1234\nInterfaceClass=" + std::string(kGuid) + "\n")
                      .string()),
          stateEnv_("VRDN_STATE_DIR", (dir_ / "state").string()) {
        std::filesystem::create_directories(comDir_);
        std::filesystem::create_directories(dir_ / "state");
        vrdn::platform::testing::SetTimeoutDivisor(kTimeoutDivisor);
        ProgressCalls().clear();
        PhonePort() = kPort;
    }
    ~LoaderTestBase() override {
        LoaderManager::ReleaseAllLoaders();
        PortManager::ReleaseAllPorts();
        kestrant::testing::SetAllocationFailure(nullptr);
        vrdn::platform::testing::SetUsbBackend(nullptr);
        vrdn::platform::testing::SetTimeoutDivisor(1);
    }

    // Publishes side on a pty as COM3.
    vrdn::phonesim::PtyTransport &OnPty(std::shared_ptr<vrdn::phonesim::PhoneSide> side) {
        pty_ = std::make_unique<vrdn::phonesim::PtyTransport>(std::move(side));
        EXPECT_TRUE(pty_->Open());
        EXPECT_TRUE(pty_->Publish(comDir_, kPort));
        return *pty_;
    }

    // Plugs side into the fake USB bus; returns the port setting that reaches it.
    Port::PortSetting OnUsb(std::shared_ptr<vrdn::phonesim::PhoneSide> side) {
        bus_ = std::make_shared<vrdn::platform::FakeUsbBackend>();
        vrdn::platform::testing::SetUsbBackend(bus_);
        usb_ = std::make_unique<vrdn::phonesim::FakeUsbPhone>(
            bus_, vrdn::phonesim::FakeUsbPhone::Identity{kVendorId, 0x2132, 0x0205, "SIM1", 1, {2}},
            std::move(side));
        usb_->Plug();
        Port::PortSetting setting;
        setting.portNumber = static_cast<int>(PortManager::GetMappingNum(usb_->InterfacePath(kGuid).c_str()));
        setting.portKind = Port::kKindWinusb;
        PhonePort() = setting.portNumber;
        return setting;
    }

public:
    // The host's next write to the phone fails (fake USB bus only).
    void FailNextWrite() {
        usb_->InjectFault(vrdn::platform::FakeUsbBackend::kBulkOut,
                          vrdn::platform::FakeUsbBackend::Fault::Error);
    }

protected:
    static Port::PortSetting ComSetting() {
        Port::PortSetting setting;
        setting.portNumber = kPort;
        setting.baudRate = 921600;
        setting.dataBits = 8;
        setting.portKind = Port::kKindCom;
        return setting;
    }

    std::string File(const std::string &name, const std::string &bytes) const {
        return dir_.WriteFile(name, bytes).string();
    }
    std::string PathOf(const std::string &name) const { return (dir_ / name).string(); }
    static std::string Read(const std::string &path) { return vrdn::testing::TempDir::ReadFile(path); }

    vrdn::testing::TempDir dir_;
    std::filesystem::path comDir_;
    vrdn::testing::ScopedEnv comEnv_;
    vrdn::testing::ScopedEnv iniEnv_;
    vrdn::testing::ScopedEnv stateEnv_;
    RecordingLogger log_;
    std::unique_ptr<vrdn::phonesim::PtyTransport> pty_;
    std::shared_ptr<vrdn::platform::FakeUsbBackend> bus_;
    std::unique_ptr<vrdn::phonesim::FakeUsbPhone> usb_;
};

// A flash loader phone on COM3 (or on the fake USB bus) and the VrdnKestrant
// that talks to it.
class KestrantTest : public LoaderTestBase {
protected:
    explicit KestrantTest(unsigned long mode = kKestrantMode, Transport transport = Transport::Pty) {
        phone_ = std::make_shared<vrdn::phonesim::FlashLoaderPhone>();
        // The port library empties its queues right after this line; on a
        // pty that drops what the phone has not read yet (the last
        // acknowledgement of a read-back). A phone on a real line would have
        // taken it: give the simulated one the time.
        log_.OnLine([this](const RecordingLogger::Line &line) {
            if (line.text.find("SerialPort->Clear COM port") != std::string::npos)
                phone_->WaitForRequest(kDrainLimit);
        });
        Port::PortSetting setting = ComSetting();
        if (transport == Transport::Pty)
            OnPty(phone_);
        else
            setting = OnUsb(phone_);
        loader_ = dynamic_cast<VrdnKestrant *>(LoaderManager::GetVrdnKestrant(setting, &log_, mode));
        EXPECT_NE(loader_, nullptr);
        if (loader_) {
            EXPECT_EQ(loader_->GetPort(), 0);
            loader_->RegisterUpdateProgressEventHandler(RecordProgress);
        }
        log_.Clear();
    }

    ~KestrantTest() override { log_.OnLine(nullptr); }

    // The phone has taken the last acknowledgement and waits for a request.
    void Settle() { EXPECT_TRUE(phone_->WaitForRequest(2s)); }
    // After a failure the host simply stops answering: the phone is told to
    // wait for a new request.
    void SettleAfter(int result) {
        if (result == 0)
            Settle();
        else
            phone_->Abort();
    }
    void ExpectClean() { EXPECT_TRUE(phone_->Violations().empty()) << Violations(); }
    std::string Violations() const {
        std::string all;
        for (const std::string &text : phone_->Violations())
            all += text + "\n";
        return all;
    }

    std::shared_ptr<vrdn::phonesim::FlashLoaderPhone> phone_;
    VrdnKestrant *loader_ = nullptr;
};

} // namespace kestrant_test
