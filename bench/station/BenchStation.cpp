/*
 * Runs the station controller headless against simulated phones and reports how long they take to
 * finish. RunStation wires a Station, a DirectSink built on it, and inert view, prompt and caption
 * objects into a StationController, then starts it. It creates one simulated phone per slot on
 * consecutive ports, waits for the device watch to settle, plugs all phones in together, and polls
 * slot states until every slot is Done or Failed or the limit passes. The result holds the time
 * since plug-in and, on failure, a description of the first slot that did not end Done.
 */
#include "BenchStation.h"

#include <cstdio>
#include <memory>
#include <thread>
#include <vector>

#include "kestrant/IJobEventSink.h"
#include "phonesim/OrchestratorPhone.h"
#include "tarrowin/DirectSink.h"
#include "tarrowin/StationController.h"

namespace bench {

namespace {

// The polling interval, so a finished run is noticed up to about 10 ms late and elapsed may be
// longer by that much.
constexpr auto kPoll = std::chrono::milliseconds(10);
// The device manager's watch starts on its own thread after "Start"; phones
// that arrive before it are not seen.
constexpr auto kMonitorSettle = std::chrono::milliseconds(500);

// The dialog's parts, for a station without one.
class NoView : public tarrowin::IMainView {
public:
    // Only the image folder text is kept, so the controller can read back what it set. The other
    // calls do nothing.
    std::string ImageFolderText() const override { return folder_; }
    void SetImageFolderText(const std::string &text) override { folder_ = text; }
    void SetStatusLine(const std::string &) override {}
    std::string InfoLineText() const override { return {}; }
    void SetInfoLine(const std::string &) override {}
    void DisableStart() override {}
    void ClearSlotEdit(int) override {}
    void StartRepaintTimer() override {}

private:
    std::string folder_;
};

// Errors go to stderr, WarningYesNo answers no every time, and other messages are dropped.
class PrintingPrompt : public tarrowin::IPrompt {
public:
    void Error(const std::string &text) override {
        std::fprintf(stderr, "bench_station: %s\n", text.c_str());
    }
    bool WarningYesNo(const std::string &) override { return false; }
    void Notice(const std::string &) override {}
    void Message(const std::string &, const std::string &) override {}
    void TitledError(const std::string &, const std::string &text) override { Error(text); }
};

// Reports no child windows, so there are no captions to set.
class NoCaptions : public ICaptionWindow {
public:
    size_t ChildCount() const override { return 0; }
    unsigned ChildId(size_t) const override { return 0; }
    void SetChildText(size_t, const std::string &) override {}
};

} // namespace

StationResult RunStation(const StationRun &run) {
    StationResult result;
    tarrowin::StationContext context;
    tarrowin::Station station(context);
    tarrowin::DirectSink sink(station);
    // The sink is built on the station and then given back to it, so the station's events go
    // through the sink.
    station.SetSink(&sink);
    NoView view;
    PrintingPrompt prompt;
    NoCaptions captions;
    tarrowin::HalvexDeviceMonitor monitor;
    tarrowin::StationController::Parts parts;
    parts.view = &view;
    parts.prompt = &prompt;
    parts.monitor = &monitor;
    tarrowin::StationController controller(station, parts);
    // Startup must come before OnStart. If OnStart fails, the result returns with allDone false
    // and this failure text.
    controller.Startup(run.programFolder.string(), captions);
    if (!controller.OnStart()) {
        result.failure = "the station did not start";
        return result;
    }
    std::vector<std::unique_ptr<vrdn::phonesim::OrchestratorPhone>> phones;
    for (int slot = 0; slot < run.phones; ++slot) {
        vrdn::phonesim::OrchestratorSettings settings;
        settings.comDir = run.comDir;
        // Slot 0 gets firstPort, so firstPort 11 and 9 phones use ports 11 through 19.
        settings.port = run.firstPort + slot;
        settings.bytesPerSecond = run.bytesPerSecond;
        settings.keepRawBytes = false;
        // Each phone's flash holds paramBytes at paramAddress before it is plugged in.
        settings.flashContent.push_back({run.paramAddress, run.paramBytes});
        phones.push_back(std::make_unique<vrdn::phonesim::OrchestratorPhone>(settings));
    }
    // The wait comes after OnStart so the device watch is running before any phone arrives.
    std::this_thread::sleep_for(kMonitorSettle);
    // The clock starts just before plug-in, leaving phone creation and the settle wait out of
    // elapsed.
    const auto begun = std::chrono::steady_clock::now();
    for (auto &phone : phones) {
        phone->PlugIn();
    }
    const auto deadline = begun + run.limit;
    bool finished = false;
    while (!finished && std::chrono::steady_clock::now() < deadline) {
        // Each pass assumes the run is finished and checks every slot; one slot not yet Done or
        // Failed keeps polling.
        finished = true;
        for (int slot = 0; slot < run.phones; ++slot) {
            const int state = station.SlotAt(slot).State();
            finished = finished && (state == PortState::Done || state == PortState::Failed);
        }
        if (!finished) {
            std::this_thread::sleep_for(kPoll);
        }
    }
    // If the deadline ends the loop, elapsed is about run.limit.
    result.elapsed = std::chrono::steady_clock::now() - begun;
    result.allDone = true;
    // Stops at the first slot not Done. Slot index 2 is reported as "DIAG3", with its state and
    // its last error as four hex digits.
    for (int slot = 0; slot < run.phones && result.allDone; ++slot) {
        const tarrowin::Slot &record = station.SlotAt(slot);
        if (record.State() != PortState::Done) {
            result.allDone = false;
            char text[64];
            std::snprintf(text, sizeof text, "DIAG%d state %d F%04X", slot + 1, record.State(),
                          static_cast<unsigned>(record.LastError()));
            result.failure = text;
        }
    }
    // The controller is shut down before the phones are stopped.
    controller.Shutdown();
    for (auto &phone : phones) {
        phone->Stop();
    }
    return result;
}

} // namespace bench
