/*
 * Keeps the current line-break settings behind an atomic pointer to an immutable snapshot; Reload
 * publishes a new snapshot only when the settings it re-reads differ.
 */
#include "LineBreakState.h"

namespace ostrel {
namespace {

const LineBreakSettings kNoCleanUp;

struct Snapshots {
    std::atomic<const LineBreakSettings *> current{&kNoCleanUp};
    std::vector<std::unique_ptr<const LineBreakSettings>> kept;

    // current falls back to the static defaults before kept frees the snapshots it may point to.
    ~Snapshots() { current.store(&kNoCleanUp, std::memory_order_release); }
};

Snapshots &State() {
    static Snapshots snapshots;
    return snapshots;
}

} // namespace

const LineBreakSettings &LineBreakState::Current() {
    return *State().current.load(std::memory_order_acquire);
}

void LineBreakState::Reload() {
    Snapshots &state = State();
    const LineBreakSettings &previous = *state.current.load(std::memory_order_relaxed);
    LineBreakSettings fresh = LineBreakSettings::Read(previous);
    if (fresh == previous) {
        return;
    }
    state.kept.push_back(std::make_unique<const LineBreakSettings>(std::move(fresh)));
    state.current.store(state.kept.back().get(), std::memory_order_release);
}

} // namespace ostrel
