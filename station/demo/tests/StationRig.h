#pragma once
// A whole station in one test process: a sample program folder and image set,
// the station's core with the real port library (watching a COM folder of the
// test's own), loaders and partition stage, and nine orchestrated phones.

#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <vector>

#include "phonesim/OrchestratorPhone.h"
#include "stationdemo/SampleImageSet.h"
#include "tarrowin/DirectSink.h"
#include "tarrowin/LoaderSource.h"
#include "tarrowin/StationController.h"
#include "tarrowin_fakes/FakeMainParts.h"
#include "tarrowin_fakes/FakePrompt.h"
#include "tarrowin_fakes/RecordingSink.h"
#include "vrdn/testing/ScopedEnv.h"
#include "vrdn/testing/TempDir.h"

namespace vrdn::stationdemo {

// The loader manager, remembering every mode word asked for.
class RecordingLoaderSource : public tarrowin::LoaderManagerSource {
public:
    LoaderBase *GetLoader(const Port::PortSetting &setting, ILogger *logger, unsigned long modeWord) override;
    std::vector<unsigned long> Words(int port) const;

private:
    mutable std::mutex mutex_;
    std::map<int, std::vector<unsigned long>> words_;
};

class StationRig {
public:
    static constexpr int kSlots = 9;

    explicit StationRig(SampleOptions options = {});
    ~StationRig();

    // Start-up and "Start" as the main dialog runs them (direct sink).
    bool Start();
    // Nine phones, settings adjusted per slot, plugged in at once.
    void PlugIn(const std::function<void(int slot, phonesim::OrchestratorSettings &)> &adjust = {});
    // Until every slot is 8 or 9 (or each slot's wanted state); false on time-out.
    bool WaitForStates(const std::vector<int> &wanted, std::chrono::seconds limit);
    bool WaitAllFinal(std::chrono::seconds limit);
    // Checks the phone of slot holds the whole image set; adds failures.
    void ExpectFlashed(int slot) const;

    tarrowin::Station &Station() { return station_; }
    tarrowin::StationController &Controller() { return *controller_; }
    phonesim::OrchestratorPhone &Phone(int slot) { return *phones_[slot]; }
    const SampleImageSet &Sample() const { return sample_; }
    const tarrowin::fakes::RecordingSink &Events() const { return events_; }
    RecordingLoaderSource &Loaders() { return loaders_; }
    tarrowin::fakes::FakePrompt &Prompt() { return prompt_; }
    const std::filesystem::path &ComDir() const { return comDir_; }
    int Port(int slot) const { return SampleOptions::kFirstPort + slot; }

private:
    vrdn::testing::TempDir root_;
    std::filesystem::path comDir_;
    vrdn::testing::ScopedEnv comEnv_;
    vrdn::testing::ScopedEnv stateEnv_;
    vrdn::testing::ScopedEnv iniEnv_;
    SampleImageSet sample_;
    RecordingLoaderSource loaders_;
    tarrowin::StationContext context_;
    tarrowin::Station station_{context_, tarrowin::Station::Sources{&loaders_, nullptr, nullptr}};
    tarrowin::DirectSink direct_{station_};
    tarrowin::fakes::RecordingSink events_{&direct_};
    tarrowin::fakes::FakeView view_;
    tarrowin::fakes::FakePrompt prompt_;
    tarrowin::fakes::FakeLauncher launcher_;
    tarrowin::fakes::FakeCaptions captions_;
    tarrowin::HalvexDeviceMonitor monitor_;
    std::unique_ptr<tarrowin::StationController> controller_;
    std::vector<std::unique_ptr<phonesim::OrchestratorPhone>> phones_;
};

} // namespace vrdn::stationdemo
