/*
 * Implements FlashDeviceStage by passing each partition step straight to the FlashDevice method of
 * the same name. Each step gets the given loader and returns that method's result unchanged. The
 * total image size is the library's count for the images with its flag set to true, converted to a
 * signed 64-bit value.
 */
#include "tarrowin/PartitionStage.h"

namespace tarrowin {

int FlashDeviceStage::ProcessXMLScriptFilePre(FlashDevice &job, LoaderBase *loader) {
    return job.ProcessXMLScriptFilePre(loader);
}
bool FlashDeviceStage::UploadReserveParameters(FlashDevice &job, LoaderBase *loader) {
    return job.UploadReserveParameters(loader);
}
int FlashDeviceStage::CleanPartition(FlashDevice &job, LoaderBase *loader) {
    return job.CleanPartition(loader);
}
bool FlashDeviceStage::RestoreReserveParameters(FlashDevice &job, LoaderBase *loader) {
    return job.RestoreReserveParameters(loader);
}
int FlashDeviceStage::ProcessXMLScriptCommand(FlashDevice &job, LoaderBase *loader) {
    return job.ProcessXMLScriptCommand(loader);
}
int FlashDeviceStage::ProcessXMLScriptFileEx(FlashDevice &job, LoaderBase *loader) {
    return job.ProcessXMLScriptFileEx(loader);
}
int FlashDeviceStage::ProcessXMLScriptRpmbFileEx(FlashDevice &job, LoaderBase *loader) {
    return job.ProcessXMLScriptRpmbFileEx(loader);
}
int FlashDeviceStage::ProcessXMLScriptFilePost(FlashDevice &job, LoaderBase *loader) {
    return job.ProcessXMLScriptFilePost(loader);
}

int64_t FlashDeviceStage::CalculateTotalImageSize(ImageInfo &images) {
    return static_cast<int64_t>(FlashDevice::CalculateTotalImageSizeEx(&images, true));
}

} // namespace tarrowin
