/*
 * Turns periodic slot readings into text. Observe remembers each slot's last state and prints a
 * line whenever it changes, and on a timer PrintFigure prints an average percent and counts.
 * StageName maps PortState values to words and falls back to the number.
 */
#include "stationdemo/DemoProgress.h"

#include <algorithm>
#include <string>

#include "kestrant/IJobEventSink.h"

namespace vrdn::stationdemo {

namespace {
constexpr int kFullPercent = 100;

struct Stage {
    int state;
    const char *name;
};
constexpr Stage kStages[] = {
    {PortState::Idle, "idle"},
    {PortState::Arrived, "arrived"},
    {PortState::Working, "working"},
    {PortState::OtpWritten, "OTP written"},
    {PortState::PreloaderLoaded, "preloader loaded"},
    {PortState::FlashDriverLoaded, "flash loader loaded"},
    {PortState::UBootLoaded, "U-boot loaded"},
    {PortState::Done, "done"},
    {PortState::Failed, "failed"},
};
} // namespace

std::string DemoProgress::StageName(int state) {
    for (const Stage &stage : kStages) {
        if (stage.state == state) {
            return stage.name;
        }
    }
    return "state " + std::to_string(state);
}

void DemoProgress::Observe(const std::vector<SlotReading> &slots, Clock::time_point now) {
    if (out_ == nullptr) {
        return;
    }
    // The first call sizes the memory to this reading and assumes every slot is idle, so an idle
    // slot prints nothing then. A later reading with more slots reports only the first ones.
    if (states_.empty()) {
        states_.assign(slots.size(), PortState::Idle);
        nextFigure_ = now + every_;
    }
    for (std::size_t index = 0; index < slots.size() && index < states_.size(); ++index) {
        if (slots[index].state != states_[index]) {
            states_[index] = slots[index].state;
            std::fprintf(out_, "DIAG%zu COM%d: %s\n", index + 1, slots[index].port,
                         StageName(slots[index].state).c_str());
        }
    }
    // The next figure is scheduled from now, not from the missed due time, so a late call prints
    // one figure rather than a burst.
    if (now >= nextFigure_) {
        PrintFigure(slots);
        nextFigure_ = now + every_;
    }
    std::fflush(out_);
}

void DemoProgress::PrintFigure(const std::vector<SlotReading> &slots) const {
    int done = 0;
    int failed = 0;
    int sum = 0;
    for (const SlotReading &slot : slots) {
        done += slot.state == PortState::Done ? 1 : 0;
        failed += slot.state == PortState::Failed ? 1 : 0;
        // A done slot counts as 100 whatever it reports, and the others are clamped to 0..100.
        // Example: done, 40 and failed at 10 give (100+40+10)/3 = 50.
        sum += slot.state == PortState::Done ? kFullPercent : std::clamp(slot.percent, 0, kFullPercent);
    }
    const int count = static_cast<int>(slots.size());
    // An empty reading prints 0% instead of dividing by zero.
    const int average = count > 0 ? sum / count : 0;
    std::fprintf(out_, "progress: %d%% (%d done, %d failed, %d to go)\n", average, done, failed,
                 count - done - failed);
}

} // namespace vrdn::stationdemo
