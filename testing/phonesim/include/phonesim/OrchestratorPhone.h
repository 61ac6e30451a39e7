#pragma once
// A whole phone as the flashing station meets it, on a pty COM port: it plugs
// in running its boot ROM (preloader, then flash driver, on one connection),
// leaves and comes back after a short delay running the flash loader, or for
// the fastboot route first the boot ROM again for U-boot and then fastboot.
// After the post action it stays (auto-close) or leaves (reset). Failures at
// named steps and pulls at named points are armed in its settings.

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "phonesim/BootRomV1Phone.h"
#include "phonesim/FastbootPhone.h"
#include "phonesim/FlashLoaderPhone.h"
#include "phonesim/OrchestratorFaults.h"
#include "phonesim/OrchestratorFlashLoaderSide.h"
#include "phonesim/OrchestratorPortLock.h"
#include "phonesim/PtyTransport.h"

namespace vrdn::phonesim {

struct OrchestratorSettings {
    static constexpr auto kDefaultReplug = std::chrono::milliseconds(200);
    static constexpr uint64_t kDefaultPullBytes = 4096;

    std::filesystem::path comDir;
    int port = 0;
    std::string description = PtyTransport::kPhoneDescription;
    // The "-fb" route: U-boot from the boot ROM, then fastboot.
    bool fastboot = false;
    // How long the phone is away between stages.
    std::chrono::milliseconds replugDelay = kDefaultReplug;
    // Paced link (host-to-phone bytes per second; 0 unpaced) and whether the
    // transports keep every byte.
    uint64_t bytesPerSecond = 0;
    bool keepRawBytes = true;
    // The flash loader's memory (raised to its minimum) and settings.
    uint64_t memorySize = FlashLoaderMemory::kMinimumSize;
    FlashLoaderSettings flashLoader;
    // What the flash holds before the flash loader's stage (address, bytes).
    std::vector<std::pair<uint64_t, std::vector<uint8_t>>> flashContent;

    OrchestratorFault fault = OrchestratorFault::None;
    // Image downloads that come before the Android images (the restores): the
    // checksum fault takes the next one.
    unsigned restoreCount = 0;
    OrchestratorPull pull = OrchestratorPull::None;
    // Bytes into the stage at which a pull during a stage happens.
    uint64_t pullAfterBytes = kDefaultPullBytes;
};

class OrchestratorPhone {
public:
    enum class Stage { Waiting, BootRom, UBoot, FlashLoader, Fastboot, Done, Away, Stopped, Failed };

    explicit OrchestratorPhone(OrchestratorSettings settings);
    ~OrchestratorPhone();
    OrchestratorPhone(const OrchestratorPhone &) = delete;
    OrchestratorPhone &operator=(const OrchestratorPhone &) = delete;

    // Plugs the phone in and plays it on its own thread.
    void PlugIn();
    // Ends the play; a phone still plugged in leaves.
    void Stop();

    Stage GetStage() const;
    // True once the phone is in stage.
    bool WaitForStage(Stage stage, std::chrono::milliseconds limit) const;
    const OrchestratorSettings &Settings() const { return settings_; }

    // What the phone received in each stage.
    std::shared_ptr<BootRomMemory> BootRom() const { return bootRomMemory_; }
    std::shared_ptr<BootRomMemory> UBoot() const { return uBootMemory_; }
    std::shared_ptr<FlashLoaderPhone> FlashLoader() const;
    std::shared_ptr<FastbootPhone> Fastboot() const;
    // The flash loader's requests by message id, in order.
    std::vector<uint16_t> FlashLoaderRequests() const;
    // Every protocol violation found, by any of its stages.
    std::vector<std::string> Violations() const;

    static const char *StageName(Stage stage);

private:
    void Run();
    // Publishes a new line with side; null when it cannot.
    std::shared_ptr<PtyTransport> Connect(std::shared_ptr<PhoneSide> side);
    void Leave();
    void SetStage(Stage stage);
    bool Pause(std::chrono::milliseconds time);
    // Waits until done() or stop; false on stop.
    template <typename Done> bool Until(Done done);
    std::vector<OrchestratorStepFault> StepFaults() const;

    OrchestratorSettings settings_;
    std::shared_ptr<BootRomMemory> bootRomMemory_ = std::make_shared<BootRomMemory>();
    std::shared_ptr<BootRomMemory> uBootMemory_ = std::make_shared<BootRomMemory>();
    OrchestratorPortLock portLock_;

    mutable std::mutex mutex_;
    mutable std::condition_variable changed_;
    Stage stage_ = Stage::Waiting;
    bool stop_ = false;
    std::shared_ptr<PtyTransport> line_; // the line plugged in now
    std::vector<std::shared_ptr<PtyTransport>> lines_;
    std::shared_ptr<FlashLoaderPhone> flashLoader_;
    std::shared_ptr<OrchestratorFlashLoaderSide> flashLoaderSide_;
    std::shared_ptr<FastbootPhone> fastboot_;
    std::thread thread_;
};

} // namespace vrdn::phonesim
