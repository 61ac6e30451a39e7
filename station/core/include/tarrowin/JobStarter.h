#pragma once
// The two ways a slot gets a job: the boot-ROM stage on the loader library's
// worker, and the partition stage on the station's download thread.

#include <memory>

#include "tarrowin/StationState.h"

namespace tarrowin {

class IJobLauncher {
public:
    virtual ~IJobLauncher() = default;
    virtual void InitDownloadModeThreads(int slotIndex) = 0;
    virtual void LaunchDownload(int slotIndex) = 0;
};

class JobStarter : public IJobLauncher {
public:
    // How long a new boot-ROM job has to signal its start.
    static constexpr uint32_t kStartedWaitMs = 3000;

    explicit JobStarter(StationState &station);

    void InitDownloadModeThreads(int slotIndex) override;
    void LaunchDownload(int slotIndex) override;

    // Stops every job, the retired ones too, and waits for their threads;
    // true when all have ended. Station mutex held by the caller.
    static bool StopAllJobs(StationState &station, uint32_t waitMs);

private:
    // The loader for the slot, its progress handler registered; null after
    // the FATAL line and state 9.
    LoaderBase *TakeLoader(int slotIndex);
    // Stops the slot's job; it is freed once its thread has ended.
    void DropJob(int slotIndex);
    // What both stages do first: drop the old job, aim the port setting at
    // the slot and take a loader; null while closing or without a loader.
    std::unique_ptr<FlashDevice> NewDevice(int slotIndex, const char *stage);
    // The FATAL line and state 9.
    void FailSlot(SlotRecord &slot);

    StationState &station_;
};

} // namespace tarrowin
