#pragma once
// Everything the station keeps once per process: the image set, the two
// language tables, the port setting, the total image size, the nine slots
// with their jobs, the logger, the main window's event sink and the station
// mutex around job creation.

#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "halvex/Port.h"
#include "kestrant/AppInfo.h"
#include "kestrant/IJobEventSink.h"
#include "kestrant/ImageInfo.h"
#include "ostrel/ILogger.h"
#include "tarrowin/JobHandle.h"
#include "tarrowin/SlotRecord.h"

namespace tarrowin {

class ILoaderSource;
class IPartitionStage;

class StationState {
public:
    static constexpr int kSlotCount = 9;
    static constexpr int kDefaultBaudRate = 115200;
    static constexpr uint8_t kDefaultDataBits = 8;

    // Becomes the process's station until it goes; the libraries' handlers
    // carry no user data and find it through Current().
    StationState();
    ~StationState();
    StationState(const StationState &) = delete;
    StationState &operator=(const StationState &) = delete;

    static StationState *Current();

    // The first slot, in slot order, bound to port; -1 when none is.
    int FindSlot(int port) const;

    // The bodies of the two window messages; UI thread (or the direct sink).
    void OnDeviceError(unsigned port, unsigned long code);
    void OnDeviceState(unsigned port, int state);

    ILogger *Logger() const { return logger.load(); }

    ImageInfo images;
    AppInfo mainTable;
    AppInfo configTable;
    std::atomic<int64_t> totalBytes{0};
    std::array<SlotRecord, kSlotCount> slots;
    std::atomic<ILogger *> logger{nullptr};
    // The main window as the jobs see it.
    std::atomic<IJobEventSink *> sink{nullptr};
    std::atomic<bool> configurationMode{false};
    // Set under the mutex when shutdown begins: nothing new starts after it.
    std::atomic<bool> closing{false};
    // Sets the main window's status line without waiting; may be called from
    // any thread.
    std::function<void(const std::string &)> statusLine;

    // Guarded by the mutex: the port setting given to loaders, the jobs of
    // the slots and the jobs whose threads outlived their stop.
    std::mutex mutex;
    Port::PortSetting portSetting;
    std::array<std::unique_ptr<JobHandle>, kSlotCount> jobs;
    std::vector<std::unique_ptr<JobHandle>> retired;

    // Where loaders come from and where the partition stage runs; the
    // defaults are the loader library's, tests put fakes here.
    ILoaderSource *loaders = nullptr;
    IPartitionStage *stage = nullptr;

private:
    std::unique_ptr<ILoaderSource> ownLoaders_;
    std::unique_ptr<IPartitionStage> ownStage_;
    StationState *previous_ = nullptr;
};

} // namespace tarrowin
