#pragma once
// The partition stage of one phone, run on its own thread: the job's
// operations in a fixed order, each failure with its code, then the loader
// is released and the job marked finished.

#include <memory>

#include "kestrant/FlashDevice.h"
#include "kestrant/IJobEventSink.h"
#include "kestrant/ImageInfo.h"
#include "ostrel/ILogger.h"
#include "tarrowin/JobControl.h"
#include "tarrowin/LoaderSource.h"
#include "tarrowin/PartitionStage.h"

namespace tarrowin {

// Error codes of the stage.
namespace stage_error {
inline constexpr unsigned long kPortNotReady = 1;
inline constexpr unsigned long kPreStep = 0x1501;
inline constexpr unsigned long kBackup = 0x2500;
inline constexpr unsigned long kErase = 0x2700;
inline constexpr unsigned long kRestore = 0x2600;
inline constexpr unsigned long kCommands = 0x2751;
inline constexpr unsigned long kImages = 0x2101;
inline constexpr unsigned long kRpmb = 0x3001;
inline constexpr unsigned long kPostAction = 0x9001;
} // namespace stage_error

struct DownloadContext {
    static constexpr uint32_t kPauseMs = 100;

    IJobEventSink *window = nullptr; // the main window
    ILogger *logger = nullptr;
    const ImageInfo *images = nullptr; // the station's image set (its clean flags)
    ILoaderSource *loaders = nullptr;
    IPartitionStage *stage = nullptr;
    std::shared_ptr<JobControl> control;
};

// 1 when the stage succeeded, else 0. The job must outlive the thread.
unsigned DownloadThread(FlashDevice *job, const DownloadContext &context);

} // namespace tarrowin
