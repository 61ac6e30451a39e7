#pragma once
// The partition stage: the operations that the station's download thread
// calls one after the other with the slot's loader. Each walks the profile's
// partition list of the job's own image set; int results are 0 for success.

#include <cstdint>
#include <string>

#include "kestrant/ImageInfo.h"
#include "kestrant/LoaderBase.h"

namespace kestrant {

class JobReporter;
class LibraryContext;

class PartitionStage {
public:
    using Descriptor = ImageInfo::Descriptor;

    PartitionStage(JobReporter &reporter, ImageInfo &imageInfo, const LibraryContext &context)
        : m_Reporter(reporter), m_ImageInfo(imageInfo), m_Context(context) {}

    bool UploadReserveParameters(LoaderBase *loader);
    int CleanPartition(LoaderBase *loader);
    bool RestoreReserveParameters(LoaderBase *loader);
    int ProcessXMLScriptCommand(LoaderBase *loader);
    int ProcessXMLScriptFileEx(LoaderBase *loader);
    int ProcessXMLScriptRpmbFileEx(LoaderBase *loader);
    int ProcessXMLScriptFilePost(LoaderBase *loader);
    int ProcessXMLScriptFile_Simple(LoaderBase *loader, const std::string &profile);

    // One step each.
    int WritePartition(LoaderBase *loader, Descriptor &partition, uint64_t size);
    int ReadPartition(LoaderBase *loader, Descriptor &partition);
    int WriteRpmb(LoaderBase *loader, const Descriptor &partition);
    int ReadRpmb(LoaderBase *loader, Descriptor &partition);
    int RestoreOne(LoaderBase *loader, const Descriptor &partition);

private:
    // The range a read-back asks for: its start and size texts must each
    // name a number (the first that does not is logged; false). Device
    // records are read whole and have none.
    bool ReadBackRange(LoaderBase *loader, const Descriptor &partition, uint64_t &start, uint64_t &length);

    JobReporter &m_Reporter;
    ImageInfo &m_ImageInfo;
    const LibraryContext &m_Context;
};

} // namespace kestrant
