/*
 * Drives the worker through its phases. Arm sets the gate, PassGate blocks the worker until Open
 * or Stop opens it, and Finish signals the finished event. WaitFinished polls the phase and the
 * event in short slices.
 */
#include "JobRunner.h"

namespace kestrant {

namespace {

// WaitFinished waits in slices of this length, so the phase flag is checked again after each one.
constexpr uint32_t kWaitSliceMs = 20;

} // namespace

void JobRunner::Arm(bool suspended) {
    std::lock_guard<std::mutex> guard(m_GateMutex);
    m_bGateOpen = !suspended;
    m_Phase.store(Phase::Gated);
}

void JobRunner::Open() {
    {
        std::lock_guard<std::mutex> guard(m_GateMutex);
        m_bGateOpen = true;
    }
    m_GateChanged.notify_all();
}

bool JobRunner::PassGate(bool runnable) {
    {
        std::unique_lock<std::mutex> lock(m_GateMutex);
        m_GateChanged.wait(lock, [this] { return m_bGateOpen; });
    }
    // The stop flag is read only after the gate opens, so Destroy on a worker created suspended
    // lets it leave without running.
    if (!runnable || m_Stop.load()) {
        return false;
    }
    m_Phase.store(Phase::Running);
    startedEvent->Set();
    finishedEvent->Reset();
    return true;
}

void JobRunner::Finish() {
    finishedEvent->Set();
    m_Phase.store(Phase::Finished);
}

void JobRunner::Stop() {
    m_Stop.store(true);
    Open();
}

bool JobRunner::WaitFinished(uint32_t milliseconds) {
    bool ended = false;
    // With 50 ms asked, waits start at 0, 20 and 40 ms, so up to 60 ms may pass before giving up.
    for (uint32_t waited = 0; !ended && waited < milliseconds; waited += kWaitSliceMs) {
        ended = Finished() || finishedEvent->WaitFor(kWaitSliceMs);
    }
    return ended || Finished();
}

} // namespace kestrant
