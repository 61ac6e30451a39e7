/*
 * Drives the station's main dialog from code. It shows the dialog, presses Start, waits for the
 * monitor thread to settle and then signals the phones through the start file. Next it pumps the
 * Qt event loop in 50 ms slices, feeding slot readings to DemoProgress, until every slot is final,
 * the window closes or the limit passes. Finally it builds one line per slot, optionally saves a
 * picture, lingers and presses Exit. PrintingPrompt sends every prompt to stderr and answers no to
 * each yes/no question.
 */
#include "stationdemo/StationDemo.h"

#include <QApplication>
#include <QPixmap>
#include <cstdio>
#include <fstream>

#include "kestrant/IJobEventSink.h"
#include "stationdemo/DemoProgress.h"
#include "tarrowin_ui/CTarrowinDlg.h"

namespace vrdn::stationdemo {

namespace {

constexpr int kEventSliceMs = 50;
// The device manager's watch starts on its own thread after "Start"; phones
// that arrive before it are not seen.
constexpr int kMonitorSettleMs = 500;
constexpr std::chrono::milliseconds kProgressEvery{3000};

// Boxes go to stderr: nobody is there to press OK.
class PrintingPrompt : public tarrowin::IPrompt {
public:
    void Error(const std::string &text) override { Print("error", text); }
    // Every yes/no question is answered no, so the run never takes a confirmed branch.
    bool WarningYesNo(const std::string &text) override {
        Print("warning", text);
        return false;
    }
    void Notice(const std::string &text) override { Print("notice", text); }
    void Message(const std::string &title, const std::string &text) override { Print(title, text); }
    void TitledError(const std::string &title, const std::string &text) override { Print(title, text); }

private:
    static void Print(const std::string &kind, const std::string &text) {
        std::fprintf(stderr, "station-demo: %s: %s\n", kind.c_str(), text.c_str());
    }
};

bool Final(int state) { return state == PortState::Done || state == PortState::Failed; }

} // namespace

DemoResult RunDemo(const DemoOptions &options) {
    DemoResult result;
    PrintingPrompt prompt;
    tarrowin::ui::CTarrowinDlg::Services services;
    services.prompt = &prompt;
    tarrowin::ui::CTarrowinDlg dialog(options.programFolder.string(), services);
    dialog.show();
    // Lets the dialog finish showing before Start is clicked.
    QApplication::processEvents();
    dialog.StartButton().click();
    result.started = dialog.Controller().Monitoring();
    // If Start does not leave the controller monitoring, the run exits at once with started false
    // and no lines.
    if (!result.started) {
        dialog.ExitButton().click();
        return result;
    }
    const auto settle = std::chrono::steady_clock::now() + std::chrono::milliseconds(kMonitorSettleMs);
    while (std::chrono::steady_clock::now() < settle) {
        // Each pass handles pending events for up to 50 ms, so the window stays responsive while
        // waiting.
        QApplication::processEvents(QEventLoop::AllEvents, kEventSliceMs);
    }
    if (!options.startFile.empty()) {
        // Written only after the settle wait, so the watch is already running when the phones
        // appear; the temporary stream closes the file at the end of the statement.
        std::ofstream(options.startFile) << "start\n";
    }
    tarrowin::Station &station = dialog.Station();
    const auto deadline = std::chrono::steady_clock::now() + options.limit;
    auto allFinal = [&] {
        for (int index = 0; index < tarrowin::Station::kSlotCount; ++index) {
            if (!Final(station.SlotAt(index).State())) {
                return false;
            }
        }
        return true;
    };
    DemoProgress progress(options.progress, kProgressEvery);
    auto readings = [&] {
        std::vector<SlotReading> slots;
        for (int index = 0; index < tarrowin::Station::kSlotCount; ++index) {
            const tarrowin::Slot &slot = station.SlotAt(index);
            slots.push_back({slot.Port(), slot.State(), slot.Percent()});
        }
        return slots;
    };
    // A window closed on the screen ends the run as it stands.
    while (!allFinal() && dialog.isVisible() && std::chrono::steady_clock::now() < deadline) {
        QApplication::processEvents(QEventLoop::AllEvents, kEventSliceMs);
        progress.Observe(readings(), std::chrono::steady_clock::now());
    }
    // allDone starts true and is cleared by any slot that is not Done, including one still working
    // when the wait ended.
    result.allDone = true;
    for (int index = 0; index < tarrowin::Station::kSlotCount; ++index) {
        const tarrowin::Slot &slot = station.SlotAt(index);
        char line[96];
        const int state = slot.State();
        if (state == PortState::Done) {
            std::snprintf(line, sizeof line, "DIAG%d COM%d: done", index + 1, slot.Port());
        } else if (state == PortState::Failed) {
            // A failed slot shows its last error as at least four uppercase hex digits, so error
            // 0x25 gives "F0025".
            std::snprintf(line, sizeof line, "DIAG%d COM%d: F%04X", index + 1, slot.Port(),
                          static_cast<unsigned>(slot.LastError()));
        } else {
            std::snprintf(line, sizeof line, "DIAG%d COM%d: state %d", index + 1, slot.Port(), state);
        }
        result.allDone = result.allDone && state == PortState::Done;
        result.lines.push_back(line);
    }
    if (!options.grab.empty()) {
        // The grid is changed, repainted and its events processed before the grab, so the saved
        // PNG shows that state.
        dialog.Client().HideFailedEdits();
        dialog.Client().repaint();
        QApplication::processEvents();
        dialog.grab().save(QString::fromStdString(options.grab.string()), "PNG");
    }
    const auto lingerEnd = std::chrono::steady_clock::now() + options.linger;
    // With linger 0 this loop ends at once; closing the window also ends it.
    while (dialog.isVisible() && std::chrono::steady_clock::now() < lingerEnd) {
        QApplication::processEvents(QEventLoop::AllEvents, kEventSliceMs);
    }
    dialog.ExitButton().click();
    return result;
}

} // namespace vrdn::stationdemo
