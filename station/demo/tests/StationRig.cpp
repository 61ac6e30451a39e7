/*
 * Builds the test station's members in the header's declaration order. The ScopedEnv members come
 * before sample_, so the sample image set is made with the COM, state and ini variables already
 * pointing into the temporary root. The station reports into events_, which is built over direct_.
 * The controller is created last, over the fake view, prompt, launcher and the real device
 * monitor. Tests call Start, then PlugIn, then one of the Wait methods. The destructor shuts the
 * controller down before it stops the phones.
 */
#include "StationRig.h"

#include <gtest/gtest.h>

#include "kestrant/IJobEventSink.h"
#include "vrdn/platform/clock.h"

namespace vrdn::stationdemo {

namespace {
constexpr auto kPoll = std::chrono::milliseconds(20);
// The device manager's watch starts on its own thread after "Start".
constexpr auto kMonitorSettle = std::chrono::milliseconds(500);

// Takes the options by value and replaces only the root and language file, so settings such as
// fastboot pass through.
SampleOptions WithRoot(SampleOptions options, const std::filesystem::path &root) {
    options.root = root / "sample";
    options.languageFile = TARROWIN_LANGUAGE_FILE;
    return options;
}
} // namespace

LoaderBase *RecordingLoaderSource::GetLoader(const Port::PortSetting &setting, ILogger *logger,
                                             unsigned long modeWord) {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        // The lock guards words_ against GetLoader and Words running at the same time. The word is
        // recorded before the base class is asked, so every request is kept whatever it returns.
        words_[setting.portNumber].push_back(modeWord);
    }
    return LoaderManagerSource::GetLoader(setting, logger, modeWord);
}

std::vector<unsigned long> RecordingLoaderSource::Words(int port) const {
    std::lock_guard<std::mutex> lock(mutex_);
    auto found = words_.find(port);
    // A port that never asked for a loader gives an empty list.
    return found == words_.end() ? std::vector<unsigned long>{} : found->second;
}

StationRig::StationRig(SampleOptions options)
    : comDir_(root_ / "com"), comEnv_("VRDN_COM_DIR", (root_ / "com").string()),
      stateEnv_("VRDN_STATE_DIR", (root_ / "state").string()),
      iniEnv_("VRDN_PROGRAM_INI", (root_ / "program.ini").string()),
      sample_(MakeSampleImageSet(WithRoot(options, root_.Path()))) {
    std::filesystem::create_directories(comDir_);
    std::filesystem::create_directories(root_ / "state");
    station_.SetSink(&events_);
    tarrowin::StationController::Parts parts;
    parts.view = &view_;
    parts.prompt = &prompt_;
    parts.monitor = &monitor_;
    parts.launcher = &launcher_;
    // The controller is made only after the station's sink is set and all parts exist.
    controller_ = std::make_unique<tarrowin::StationController>(station_, parts);
}

StationRig::~StationRig() {
    // The controller shuts down while the phones are still running. Only then are the phones
    // stopped.
    controller_->Shutdown();
    for (auto &phone : phones_) {
        phone->Stop();
    }
    std::filesystem::current_path("/");
}

bool StationRig::Start() {
    // Startup loads the sample's program folder with the fake captions. Whether OnStart succeeds
    // is Start's result.
    controller_->Startup(sample_.programFolder.string(), captions_);
    return controller_->OnStart();
}

void StationRig::PlugIn(const std::function<void(int, phonesim::OrchestratorSettings &)> &adjust) {
    for (int slot = 0; slot < kSlots; ++slot) {
        phonesim::OrchestratorSettings settings;
        settings.comDir = comDir_;
        settings.port = Port(slot);
        // The fastboot route is chosen when the sample's profile name contains "fastboot".
        settings.fastboot = sample_.profileName.find("fastboot") != std::string::npos;
        settings.restoreCount = sample_.restoreCount;
        settings.flashContent.push_back({sample_.paramAddress, sample_.paramBytes});
        if (adjust) {
            adjust(slot, settings);
        }
        phones_.push_back(std::make_unique<phonesim::OrchestratorPhone>(settings));
    }
    // All nine phones are built and adjusted first, then plugged in together after the settle
    // time.
    std::this_thread::sleep_for(kMonitorSettle);
    for (auto &phone : phones_) {
        phone->PlugIn();
    }
}

bool StationRig::WaitForStates(const std::vector<int> &wanted, std::chrono::seconds limit) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < deadline) {
        bool all = true;
        for (int slot = 0; slot < kSlots; ++slot) {
            // wanted is indexed for every slot, so it needs at least kSlots entries.
            all = all && station_.SlotAt(slot).State() == wanted[slot];
        }
        if (all) {
            return true;
        }
        std::this_thread::sleep_for(kPoll);
    }
    return false;
}

bool StationRig::WaitAllFinal(std::chrono::seconds limit) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < deadline) {
        bool all = true;
        for (int slot = 0; slot < kSlots; ++slot) {
            // Done and Failed are the only states that count as final.
            const int state = station_.SlotAt(slot).State();
            all = all && (state == PortState::Done || state == PortState::Failed);
        }
        if (all) {
            return true;
        }
        std::this_thread::sleep_for(kPoll);
    }
    return false;
}

void StationRig::ExpectFlashed(int slot) const {
    SCOPED_TRACE("slot " + std::to_string(slot + 1));
    const phonesim::OrchestratorPhone &phone = *phones_[slot];
    // gtest streams the message only when the check fails, so front() is read only when there are
    // violations.
    EXPECT_TRUE(phone.Violations().empty()) << phone.Violations().front();
    EXPECT_EQ(phone.BootRom()->ImageAt(sample_.preloaderAddress), sample_.preloader);
    EXPECT_EQ(phone.BootRom()->ImageAt(sample_.flashDriverAddress), sample_.flashDriver);
    // A phone whose flash loader never ran fails this check, and the image comparisons are
    // skipped.
    if (auto flashLoader = phone.FlashLoader()) {
        for (const ExpectedImage &image : sample_.images) {
            EXPECT_TRUE(flashLoader->ReadMemory(image.address, image.bytes.size()) == image.bytes)
                << image.partition << " at 0x" << std::hex << image.address;
        }
        EXPECT_TRUE(flashLoader->ReadMemory(sample_.paramAddress, sample_.paramBytes.size()) ==
                    sample_.paramBytes)
            << "the reserved partition was not restored";
        // Each flashed phone must show exactly the sample's nucleus record count, one auto-close
        // and one RPMB key request.
        EXPECT_EQ(flashLoader->Records().size(), sample_.nucleusRecords);
        EXPECT_EQ(flashLoader->AutoCloses(), 1u);
        EXPECT_EQ(flashLoader->RpmbKeyRequests(), 1u);
    } else {
        ADD_FAILURE() << "the phone never ran its flash loader";
    }
}

} // namespace vrdn::stationdemo
