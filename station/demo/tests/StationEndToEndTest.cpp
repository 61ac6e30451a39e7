/*
 * Drives a fresh StationRig per scenario: nine clean phones, injected faults, removals at set
 * stages, the fastboot route, and shutdown in mid-transfer. Each test starts the station, plugs
 * all nine phones in at once, then polls slot states up to a 240 s limit before checking them.
 */
#include <gtest/gtest.h>

#include "StationRig.h"
#include "kestrant/IJobEventSink.h"
#include "tarrowin/CellText.h"
#include "tarrowin/TextIds.h"

namespace vrdn::stationdemo {
namespace {

using phonesim::OrchestratorFault;
using phonesim::OrchestratorPull;
using phonesim::OrchestratorSettings;

constexpr auto kLimit = std::chrono::seconds(240);

TEST(StationEndToEnd, NinePhonesAtOnce) {
    StationRig rig;
    // If start-up fails, the message shows the first prompt box the station raised, or nothing if
    // none was raised.
    ASSERT_TRUE(rig.Start()) << (rig.Prompt().boxes.empty() ? "" : rig.Prompt().boxes.front());
    rig.PlugIn();
    ASSERT_TRUE(rig.WaitAllFinal(kLimit));
    for (int slot = 0; slot < StationRig::kSlots; ++slot) {
        const tarrowin::Slot &record = rig.Station().SlotAt(slot);
        EXPECT_EQ(record.State(), PortState::Done)
            << "slot " << slot + 1 << " F" << std::hex << record.LastError();
        const tarrowin::CellView cell =
            tarrowin::MakeCell(tarrowin::Snapshot(record, slot), rig.Station().MainTable(), false);
        EXPECT_EQ(cell.fill, tarrowin::CellFill::Green);
        EXPECT_EQ(cell.text, "Diag" + std::to_string(slot + 1) + ":\r\n" +
                                 tarrowin::TextOf(rig.Station().MainTable(), tarrowin::text::kDone));
        rig.ExpectFlashed(slot);
        // Boot ROM (1), flash driver stage (6): one loader each.
        const std::vector<unsigned long> words = rig.Loaders().Words(rig.Port(slot));
        EXPECT_EQ(words, (std::vector<unsigned long>{0x1301, 0x6301}));
    }
    EXPECT_TRUE(rig.Prompt().boxes.empty());
}

struct FaultCase {
    OrchestratorFault fault;
    int code;
};

TEST(StationEndToEnd, InjectedFailuresEndOnlyTheirSlots) {
    // Seven faults go to slots 1 to 7, each paired with the error code its slot must end with.
    // Slots 8 and 9 get no fault and must still finish Done.
    const FaultCase cases[] = {
        {OrchestratorFault::PreloaderRefused, 0x1104}, {OrchestratorFault::PortNotOpening, 0x0001},
        {OrchestratorFault::Backup, 0x2500},           {OrchestratorFault::Erase, 0x2700},
        {OrchestratorFault::ImageChecksum, 0x2101},    {OrchestratorFault::RpmbKey, 0x3001},
        {OrchestratorFault::PostAction, 0x9001},
    };
    StationRig rig;
    ASSERT_TRUE(rig.Start());
    rig.PlugIn([&](int slot, OrchestratorSettings &settings) {
        // Slots past the table keep default settings.
        if (slot < static_cast<int>(std::size(cases))) {
            settings.fault = cases[slot].fault;
        }
    });
    ASSERT_TRUE(rig.WaitAllFinal(kLimit));
    for (int slot = 0; slot < StationRig::kSlots; ++slot) {
        const tarrowin::Slot &record = rig.Station().SlotAt(slot);
        if (slot < static_cast<int>(std::size(cases))) {
            EXPECT_EQ(record.State(), PortState::Failed) << "slot " << slot + 1;
            EXPECT_EQ(record.LastError(), cases[slot].code)
                << "slot " << slot + 1 << std::hex << " F" << record.LastError();
        } else {
            EXPECT_EQ(record.State(), PortState::Done) << "a clean phone failed beside the others";
            rig.ExpectFlashed(slot);
        }
    }
}

TEST(StationEndToEnd, RemovalsByStage) {
    // 1-2 pulled in the boot-ROM stage, 3-4 between stages, 5-6 in the
    // partition stage, 7-8 after success, 9 stays.
    const OrchestratorPull pulls[] = {
        OrchestratorPull::BootRomStage,  OrchestratorPull::BootRomStage,   OrchestratorPull::BetweenStages,
        OrchestratorPull::BetweenStages, OrchestratorPull::PartitionStage, OrchestratorPull::PartitionStage,
        OrchestratorPull::AfterSuccess,  OrchestratorPull::AfterSuccess,   OrchestratorPull::None};
    StationRig rig;
    ASSERT_TRUE(rig.Start());
    rig.PlugIn([&](int slot, OrchestratorSettings &settings) {
        settings.pull = pulls[slot];
        // Slow enough that a pull lands inside the stage.
        settings.bytesPerSecond = 512 * 1024;
    });
    // The expected outcomes: a pull during a stage fails the slot, and a pull between stages
    // leaves it at FlashDriverLoaded. A pull after success returns the slot to Idle, and the
    // unpulled phone ends Done.
    const std::vector<int> wanted = {PortState::Failed,
                                     PortState::Failed,
                                     PortState::FlashDriverLoaded,
                                     PortState::FlashDriverLoaded,
                                     PortState::Failed,
                                     PortState::Failed,
                                     PortState::Idle,
                                     PortState::Idle,
                                     PortState::Done};
    // The per-slot checks that follow name the slot that differs if the wait times out.
    EXPECT_TRUE(rig.WaitForStates(wanted, kLimit));
    for (int slot = 0; slot < StationRig::kSlots; ++slot) {
        EXPECT_EQ(rig.Station().SlotAt(slot).State(), wanted[slot]) << "slot " << slot + 1;
    }
}

TEST(StationEndToEnd, FastbootRouteGoesThroughUBoot) {
    SampleOptions options;
    options.fastboot = true;
    StationRig rig(options);
    ASSERT_TRUE(rig.Start());
    rig.PlugIn();
    ASSERT_TRUE(rig.WaitAllFinal(kLimit));
    for (int slot = 0; slot < StationRig::kSlots; ++slot) {
        SCOPED_TRACE("slot " + std::to_string(slot + 1));
        EXPECT_EQ(rig.Station().SlotAt(slot).State(), PortState::Done);
        // The fastboot profile asks for a third loader after the two of the plain route.
        EXPECT_EQ(rig.Loaders().Words(rig.Port(slot)), (std::vector<unsigned long>{0x1301, 0x6321, 0x7301}));
        const std::vector<std::string> events = rig.Events().Events(rig.Port(slot));
        // The slot's events must include S7 and end with S8.
        EXPECT_NE(std::find(events.begin(), events.end(), "S7"), events.end());
        EXPECT_EQ(events.back(), "S8");
        // The U-Boot stage must hold the sample's U-Boot image at its address.
        EXPECT_EQ(rig.Phone(slot).UBoot()->ImageAt(rig.Sample().uBootAddress), rig.Sample().uBoot);
        auto fastboot = rig.Phone(slot).Fastboot();
        ASSERT_NE(fastboot, nullptr);
        EXPECT_TRUE(fastboot->Violations().empty());
        EXPECT_FALSE(fastboot->Flashes().empty());
    }
}

TEST(StationEndToEnd, ShutdownWithNineJobsMidTransfer) {
    StationRig rig;
    ASSERT_TRUE(rig.Start());
    // At 64 KiB/s the images take long enough for all nine transfers to be caught in progress.
    rig.PlugIn([](int, OrchestratorSettings &settings) { settings.bytesPerSecond = 64 * 1024; });
    // Every phone in its flash loader's stage, the slow images under way.
    const auto deadline = std::chrono::steady_clock::now() + kLimit;
    auto allWorking = [&] {
        for (int slot = 0; slot < StationRig::kSlots; ++slot) {
            auto loader = rig.Phone(slot).FlashLoader();
            // A slot counts as working only with a flash loader running, at least one transfer
            // begun, and station state 2.
            if (!loader || loader->Transfers().empty() || rig.Station().SlotAt(slot).State() != 2) {
                return false;
            }
        }
        return true;
    };
    while (!allWorking() && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    // Checked once more after the loop, so a time-out fails here rather than shutting down early.
    ASSERT_TRUE(allWorking());
    const auto begun = std::chrono::steady_clock::now();
    rig.Controller().Shutdown();
    // Shutdown must return within 30 s even with nine jobs busy, leave every job slot empty, and
    // keep the log file.
    EXPECT_LT(std::chrono::steady_clock::now() - begun, std::chrono::seconds(30));
    for (int slot = 0; slot < tarrowin::Station::kSlotCount; ++slot) {
        EXPECT_EQ(rig.Station().Jobs().Job(slot), nullptr) << "a job outlived the shutdown";
    }
    EXPECT_TRUE(std::filesystem::exists(rig.Controller().LogFilePath()));
}

} // namespace
} // namespace vrdn::stationdemo
