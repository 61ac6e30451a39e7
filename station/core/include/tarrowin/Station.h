#pragma once
// The station: the image set, the two language tables, the nine slots with
// their jobs and the loader source. The device monitor, the jobs' messages
// and the progress handler only feed it events; the slots' state machines
// say what to start, and the job starter starts it.

#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>

#include "halvex/DeviceManager.h"
#include "halvex/Port.h"
#include "kestrant/AppInfo.h"
#include "kestrant/IJobEventSink.h"
#include "kestrant/ImageInfo.h"
#include "tarrowin/JobStarter.h"
#include "tarrowin/Slot.h"
#include "tarrowin/StationContext.h"

namespace tarrowin {

class ILoaderSource;
class IPartitionStage;

class Station {
public:
    static constexpr int kSlotCount = tarrowin::kSlotCount;

    // Where loaders come from and where the partition stage runs; null: the
    // loader library's. A launcher stands in for the job starter in tests.
    struct Sources {
        ILoaderSource *loaders = nullptr;
        IPartitionStage *stage = nullptr;
        IJobLauncher *launcher = nullptr;
    };

    explicit Station(StationContext &context);
    Station(StationContext &context, Sources sources);
    ~Station();
    Station(const Station &) = delete;
    Station &operator=(const Station &) = delete;

    StationContext &Context() { return context_; }
    ILogger *Logger() const { return context_.Logger(); }
    ImageInfo &Images() { return images_; }
    const ImageInfo &Images() const { return images_; }
    AppInfo &MainTable() { return mainTable_; }
    const AppInfo &MainTable() const { return mainTable_; }
    AppInfo &ConfigTable() { return configTable_; }
    Slot &SlotAt(int index) { return slots_[index]; }
    const Slot &SlotAt(int index) const { return slots_[index]; }
    JobStarter &Jobs() { return starter_; }
    ILoaderSource &Loaders() { return *loaders_; }
    IPartitionStage &Stage() { return *stage_; }

    // The first slot, in slot order, bound to port; -1 when none is.
    int FindSlot(int port) const;

    // The main window as the jobs see it.
    void SetSink(IJobEventSink *sink) { sink_.store(sink); }
    IJobEventSink *Sink() const { return sink_.load(); }
    // Sets the main window's status line without waiting; any thread.
    void SetStatusLine(std::function<void(const std::string &)> statusLine);
    void SetTotalBytes(int64_t total) { totalBytes_.store(total); }
    int64_t TotalBytes() const { return totalBytes_.load(); }
    void SetConfigurationMode(bool on) { configurationMode_.store(on); }
    bool ConfigurationMode() const { return configurationMode_.load(); }

    // Leads the callbacks of the slots' ports to this station (again once
    // the settings gave the slots their ports).
    void BindCallbacks();

    // A device event (the device-change handler's body).
    void OnDeviceEvent(int port, DeviceInfoWord word);
    // The bodies of the two window messages; UI thread (or the direct sink).
    void OnDeviceError(unsigned port, unsigned long code);
    void OnDeviceState(unsigned port, int state);
    // Bytes a loader sent for port.
    void OnProgress(int port, unsigned bytes);

    // Shutdown begins: no event starts anything after it.
    void Close() { starter_.Close(); }

private:
    void ShowArrivalInConfiguration(int port, DeviceInfoWord word);

    StationContext &context_;
    ImageInfo images_;
    AppInfo mainTable_;
    AppInfo configTable_;
    std::array<Slot, kSlotCount> slots_;
    std::atomic<int64_t> totalBytes_{0};
    std::atomic<IJobEventSink *> sink_{nullptr};
    std::atomic<bool> configurationMode_{false};
    std::mutex statusMutex_;
    std::function<void(const std::string &)> statusLine_;

    std::unique_ptr<ILoaderSource> ownLoaders_;
    std::unique_ptr<IPartitionStage> ownStage_;
    ILoaderSource *loaders_;
    IPartitionStage *stage_;
    JobStarter starter_;
    IJobLauncher *launcher_;
};

} // namespace tarrowin
