#pragma once
// A partition-stage job on COM3 with a simulated flash loader on the other
// end of the pty and the real loader from the loader manager.

#include <algorithm>
#include <chrono>
#include <memory>

#include "PartitionFixture.h"
#include "kestrant/LoaderManager.h"
#include "phonesim/FlashLoaderPhone.h"

namespace kestrant_test {

using namespace std::chrono_literals;

constexpr int kStagePort = 3;
// Device type 4, state 6: the flash loader, read-back in chunks of 0x7000.
constexpr unsigned long kStageMode = 0x04006000;

class StageTest : public ImageTreeTest {
protected:
    StageTest() {
        logger_->AddHandler(LogHandlerKind::CallBack, false, Severity::Verbose,
                            reinterpret_cast<const char *>(this),
                            reinterpret_cast<intptr_t>(&StageTest::BeforePortClear), 0);
        phone_ = std::make_shared<vrdn::phonesim::FlashLoaderPhone>();
        Phone(kStagePort, phone_);
        loader_ = LoaderManager::GetVrdnKestrant(ComSetting(kStagePort), logger_, kStageMode);
        EXPECT_NE(loader_, nullptr);
        if (loader_) {
            EXPECT_EQ(loader_->GetPort(), 0);
        }
    }

    ~StageTest() override {
        // Loaders and ports go while this test, which their log lines reach, still exists.
        LoaderManager::ReleaseAllLoaders();
        PortManager::ReleaseAllPorts();
    }

    // The port library empties its queues when a loader closes its port
    // (after every read-back), and on a pty that also drops bytes the phone
    // has not read yet, such as the last acknowledgement. The phone gets
    // time to take them first, as a phone on a real line would.
    static void BeforePortClear(void *self, const char *text) {
        if (std::strstr(text, "SerialPort->Clear COM port")) {
            static_cast<StageTest *>(self)->phone_->WaitForRequest(kDrainLimit);
        }
    }
    static constexpr std::chrono::milliseconds kDrainLimit{500};

    // A job whose image set holds partitions.
    FlashDevice &Job(const std::vector<Descriptor> &partitions, const std::string &postAction = {}) {
        imageInfo_.Parser().partitions = partitions;
        imageInfo_.SetPostAction(postAction);
        job_ = std::make_unique<FlashDevice>(&sink_, logger_, imageInfo_, kStageMode);
        job_->m_pLoader = loader_;
        return *job_;
    }
    Descriptor &JobPartition(size_t index) { return job_->GetImageInfo().Parser().partitions.at(index); }

    void Settle() { EXPECT_TRUE(phone_->WaitForRequest(2s)); }
    // Commands without a reply are counted once the phone has read them.
    template <typename Condition> static bool WaitUntil(Condition condition) {
        const auto end = std::chrono::steady_clock::now() + 2s;
        while (!condition() && std::chrono::steady_clock::now() < end) {
            std::this_thread::sleep_for(5ms);
        }
        return condition();
    }
    void ExpectClean() {
        std::string all;
        for (const std::string &text : phone_->Violations()) {
            all += text + "\n";
        }
        EXPECT_TRUE(all.empty()) << all;
    }
    std::string Memory(uint64_t address, size_t length) const {
        const std::vector<uint8_t> bytes = phone_->ReadMemory(address, length);
        return {bytes.begin(), bytes.end()};
    }
    // Compares without printing megabytes: the first differing offset.
    static ::testing::AssertionResult SameBytes(const std::string &actual, const std::string &expected) {
        if (actual == expected) {
            return ::testing::AssertionSuccess();
        }
        size_t at = 0;
        while (at < actual.size() && at < expected.size() && actual[at] == expected[at]) {
            ++at;
        }
        return ::testing::AssertionFailure() << "sizes " << actual.size() << " and " << expected.size()
                                             << ", first difference at offset 0x" << std::hex << at;
    }
    void DumpFrames() const {
        for (const auto &frame : phone_->Frames()) {
            std::printf("frame %s\n", frame.Describe().c_str());
        }
    }
    std::string DeviceData(vrdn::phonesim::DeviceRecord record) const {
        const std::vector<uint8_t> bytes = phone_->DeviceData(record);
        return {bytes.begin(), bytes.end()};
    }
    void WriteMemory(uint64_t address, const std::string &bytes) {
        phone_->WriteMemory(address, AsVector(bytes));
    }
    std::string Line(const std::string &text) const {
        return "[Port" + std::to_string(kStagePort) + "]FlashDevice->" + text;
    }
    bool Logged(const std::string &text) const { return LogLinesWith(Line(text)) > 0; }
    std::string BackupFolder() const { return (app_ / ("Diag" + std::to_string(kStagePort))).string(); }
    // Read-back files of a partition in the image folder.
    std::vector<std::string> ReadBackFiles(const std::string &name) const {
        std::vector<std::string> files;
        for (const auto &entry : std::filesystem::directory_iterator(imageFolder_)) {
            const std::string file = entry.path().filename().string();
            if (file.rfind(name + "_", 0) == 0 && file.find(".bak") != std::string::npos) {
                files.push_back(file);
            }
        }
        std::sort(files.begin(), files.end());
        return files;
    }

    std::shared_ptr<vrdn::phonesim::FlashLoaderPhone> phone_;
    LoaderBase *loader_ = nullptr;
    RecordingSink sink_;
    std::unique_ptr<FlashDevice> job_;
};

} // namespace kestrant_test
