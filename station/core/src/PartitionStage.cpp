#include "tarrowin/PartitionStage.h"

#include <cstdio>

#include "kestrant/IUserNotifier.h"
#include "ostrel/LogTypes.h"
#include "tarrowin/StationLog.h"

namespace tarrowin {

namespace {

constexpr int kMissing = -1;

[[maybe_unused]] void ReportMissing(FlashDevice &job, const char *operation) {
    StationLog(job.GetLogger(), Severity::Error, __LINE__,
               "[PortNA]Tarrowin->%s is not offered by the loader library.", operation);
}

// Each call compiles against whatever form the library offers (pointer or
// reference to the loader) and stands in with a failure when it offers none.
#define TARROWIN_STAGE_CALL(Operation, Failure)                                                              \
    template <typename Job> auto Call##Operation(Job &job, LoaderBase *loader) {                             \
        if constexpr (requires { job.Operation(loader); }) {                                                 \
            return job.Operation(loader);                                                                    \
        } else if constexpr (requires { job.Operation(*loader); }) {                                         \
            return job.Operation(*loader);                                                                   \
        } else {                                                                                             \
            (void)loader;                                                                                    \
            ReportMissing(job, #Operation);                                                                  \
            return Failure;                                                                                  \
        }                                                                                                    \
    }                                                                                                        \
    template <typename Job> constexpr bool Has##Operation() {                                                \
        return requires(Job & job, LoaderBase * loader) { job.Operation(loader); }                           \
        || requires(Job & job, LoaderBase * loader) { job.Operation(*loader); };                             \
    }

TARROWIN_STAGE_CALL(ProcessXMLScriptFilePre, kMissing)
TARROWIN_STAGE_CALL(UploadReserveParameters, false)
TARROWIN_STAGE_CALL(CleanPartition, kMissing)
TARROWIN_STAGE_CALL(RestoreReserveParameters, false)
TARROWIN_STAGE_CALL(ProcessXMLScriptCommand, kMissing)
TARROWIN_STAGE_CALL(ProcessXMLScriptFileEx, kMissing)
TARROWIN_STAGE_CALL(ProcessXMLScriptRpmbFileEx, kMissing)
TARROWIN_STAGE_CALL(ProcessXMLScriptFilePost, kMissing)

#undef TARROWIN_STAGE_CALL

template <typename Job> constexpr bool HasTotal() {
    return requires(ImageInfo & images) { Job::CalculateTotalImageSizeEx(&images, true); };
}

template <typename Job> int64_t CallTotal(ImageInfo &images) {
    if constexpr (requires { Job::CalculateTotalImageSizeEx(&images, true); }) {
        return static_cast<int64_t>(Job::CalculateTotalImageSizeEx(&images, true));
    } else {
        UserNotifier().ShowError("Tarrowin", "The loader library cannot prepare images yet.");
        return 0;
    }
}

} // namespace

int FlashDeviceStage::ProcessXMLScriptFilePre(FlashDevice &job, LoaderBase *loader) {
    return static_cast<int>(CallProcessXMLScriptFilePre(job, loader));
}
bool FlashDeviceStage::UploadReserveParameters(FlashDevice &job, LoaderBase *loader) {
    return static_cast<bool>(CallUploadReserveParameters(job, loader));
}
int FlashDeviceStage::CleanPartition(FlashDevice &job, LoaderBase *loader) {
    return static_cast<int>(CallCleanPartition(job, loader));
}
bool FlashDeviceStage::RestoreReserveParameters(FlashDevice &job, LoaderBase *loader) {
    return static_cast<bool>(CallRestoreReserveParameters(job, loader));
}
int FlashDeviceStage::ProcessXMLScriptCommand(FlashDevice &job, LoaderBase *loader) {
    return static_cast<int>(CallProcessXMLScriptCommand(job, loader));
}
int FlashDeviceStage::ProcessXMLScriptFileEx(FlashDevice &job, LoaderBase *loader) {
    return static_cast<int>(CallProcessXMLScriptFileEx(job, loader));
}
int FlashDeviceStage::ProcessXMLScriptRpmbFileEx(FlashDevice &job, LoaderBase *loader) {
    return static_cast<int>(CallProcessXMLScriptRpmbFileEx(job, loader));
}
int FlashDeviceStage::ProcessXMLScriptFilePost(FlashDevice &job, LoaderBase *loader) {
    return static_cast<int>(CallProcessXMLScriptFilePost(job, loader));
}

int64_t FlashDeviceStage::CalculateTotalImageSize(ImageInfo &images) {
    return CallTotal<FlashDevice>(images);
}

bool FlashDeviceStage::Complete() {
    return HasProcessXMLScriptFilePre<FlashDevice>() && HasUploadReserveParameters<FlashDevice>() &&
           HasCleanPartition<FlashDevice>() && HasRestoreReserveParameters<FlashDevice>() &&
           HasProcessXMLScriptCommand<FlashDevice>() && HasProcessXMLScriptFileEx<FlashDevice>() &&
           HasProcessXMLScriptRpmbFileEx<FlashDevice>() && HasProcessXMLScriptFilePost<FlashDevice>() &&
           HasTotal<FlashDevice>();
}

} // namespace tarrowin
