#pragma once
// The two ways a slot gets a job: the boot-ROM stage on the loader library's
// worker, and the partition stage on the station's download thread. Owns
// the slots' jobs and the port setting given to loaders; its mutex guards
// them and is never held while a job's thread is awaited.

#include <array>
#include <atomic>
#include <memory>
#include <mutex>
#include <vector>

#include "halvex/Port.h"
#include "kestrant/FlashDevice.h"
#include "tarrowin/JobHandle.h"
#include "tarrowin/Slot.h"

namespace tarrowin {

class Station;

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
    static constexpr int kDefaultBaudRate = 115200;
    static constexpr uint8_t kDefaultDataBits = 8;

    explicit JobStarter(Station &station);
    ~JobStarter() override;

    void InitDownloadModeThreads(int slotIndex) override;
    void LaunchDownload(int slotIndex) override;

    Port::PortSetting PortSetting() const;
    // The settings file leaves the port kind to each arrival.
    void ForgetPortKind();

    // The slot's job, null when it has none; the retired jobs are those
    // whose threads outlived their stop.
    std::shared_ptr<JobHandle> Job(int slotIndex) const;
    std::vector<std::shared_ptr<JobHandle>> Retired() const;

    // Nothing new starts after it.
    void Close() { closing_.store(true); }
    bool Closing() const { return closing_.load(); }
    // Stops every job, the retired ones too, and waits for their threads;
    // true when all have ended.
    bool StopAllJobs(uint32_t waitMs);
    // Frees every job (each waits for its thread first).
    void FreeAll();

private:
    // The loader for the slot, its progress handler registered; null after
    // the FATAL line and state 9.
    LoaderBase *TakeLoader(int slotIndex, uint32_t modeWord);
    // Stops the slot's job; it is freed once its thread has ended.
    void DropJob(int slotIndex);
    void ReapRetired();
    // What both stages do first: drop the old job, aim the port setting at
    // the slot and take a loader; null while closing or without a loader.
    std::unique_ptr<FlashDevice> NewDevice(int slotIndex, const char *stage);
    // The FATAL line and state 9.
    void FailSlot(Slot &slot);
    void ReleaseUnusedLoader(JobHandle &job);

    Station &station_;
    std::atomic<bool> closing_{false};
    // Boot-ROM jobs start one at a time: each waits for the previous one's
    // start; the station's mutex stays free meanwhile.
    std::mutex bootRomTurn_;
    mutable std::mutex mutex_;
    Port::PortSetting portSetting_;
    std::array<std::shared_ptr<JobHandle>, kSlotCount> jobs_;
    std::vector<std::shared_ptr<JobHandle>> retired_;
};

} // namespace tarrowin
