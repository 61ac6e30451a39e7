#pragma once
// The life cycle of a job's worker: the start gate of a worker created
// suspended, the three events, the stop request and whether the worker has
// finished its work. Shared by the job and its worker thread, so a detached
// worker never touches freed state.
//
//   Built --Arm--> Gated --Open--> (worker passes the gate) Running --Finish--> Finished
//   A worker that must not run goes from the gate straight to Finished.

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>

#include "kestrant/AutoResetEvent.h"

namespace kestrant {

class JobRunner {
public:
    enum class Phase { Built, Gated, Running, Finished };

    // Create: the gate stays closed for a suspended worker.
    void Arm(bool suspended);
    // Resume, and any stop request: the gate opens.
    void Open();
    // The worker at its start: waits at the gate; true when it is to run,
    // after signalling started and resetting finished.
    bool PassGate(bool runnable);
    // The worker's work is over: finished is signalled.
    void Finish();
    // The worker is returning (or a job's own worker destroys its job).
    void MarkFinished() { m_Phase.store(Phase::Finished); }
    bool Finished() const { return m_Phase.load() == Phase::Finished; }
    Phase CurrentPhase() const { return m_Phase.load(); }

    // Destroy: every step of the stage looks at this and reports are dropped.
    void Stop();
    const std::atomic<bool> &StopFlag() const { return m_Stop; }
    bool Stopped() const { return m_Stop.load(); }
    // Waits at most milliseconds (already scaled) for the worker to finish.
    bool WaitFinished(uint32_t milliseconds);
    void SignalKill() { killEvent->Set(); }

    const std::shared_ptr<AutoResetEvent> killEvent = std::make_shared<AutoResetEvent>();
    const std::shared_ptr<AutoResetEvent> startedEvent = std::make_shared<AutoResetEvent>();
    const std::shared_ptr<AutoResetEvent> finishedEvent = std::make_shared<AutoResetEvent>();

private:
    std::atomic<Phase> m_Phase{Phase::Built};
    std::atomic<bool> m_Stop{false};
    std::mutex m_GateMutex;
    std::condition_variable m_GateChanged;
    bool m_bGateOpen = true;
};

} // namespace kestrant
