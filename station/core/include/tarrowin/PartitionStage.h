#pragma once
// The partition-stage operations the download thread calls, each with the
// job and its loader; int results succeed with 0, bool results with true.

#include "kestrant/FlashDevice.h"
#include "kestrant/LoaderBase.h"

namespace tarrowin {

class IPartitionStage {
public:
    virtual ~IPartitionStage() = default;
    virtual int ProcessXMLScriptFilePre(FlashDevice &job, LoaderBase *loader) = 0;
    virtual bool UploadReserveParameters(FlashDevice &job, LoaderBase *loader) = 0;
    virtual int CleanPartition(FlashDevice &job, LoaderBase *loader) = 0;
    virtual bool RestoreReserveParameters(FlashDevice &job, LoaderBase *loader) = 0;
    virtual int ProcessXMLScriptCommand(FlashDevice &job, LoaderBase *loader) = 0;
    virtual int ProcessXMLScriptFileEx(FlashDevice &job, LoaderBase *loader) = 0;
    virtual int ProcessXMLScriptRpmbFileEx(FlashDevice &job, LoaderBase *loader) = 0;
    virtual int ProcessXMLScriptFilePost(FlashDevice &job, LoaderBase *loader) = 0;
};

// The job's own operations.
class FlashDeviceStage : public IPartitionStage {
public:
    int ProcessXMLScriptFilePre(FlashDevice &job, LoaderBase *loader) override;
    bool UploadReserveParameters(FlashDevice &job, LoaderBase *loader) override;
    int CleanPartition(FlashDevice &job, LoaderBase *loader) override;
    bool RestoreReserveParameters(FlashDevice &job, LoaderBase *loader) override;
    int ProcessXMLScriptCommand(FlashDevice &job, LoaderBase *loader) override;
    int ProcessXMLScriptFileEx(FlashDevice &job, LoaderBase *loader) override;
    int ProcessXMLScriptRpmbFileEx(FlashDevice &job, LoaderBase *loader) override;
    int ProcessXMLScriptFilePost(FlashDevice &job, LoaderBase *loader) override;

    // The image preparation of "Start" (the total byte count, 0 on failure).
    static int64_t CalculateTotalImageSize(ImageInfo &images);
};

} // namespace tarrowin
