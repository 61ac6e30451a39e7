// Nucleus bin and Nucleus FFS files, sent by the record transfer.

#include "MessageSession.h"
#include "NucleusRecords.h"
#include "VrdnKestrantSupport.h"
#include "flashimage/ImageFileHeader.h"
#include "kestrant/VrdnKestrant.h"

int VrdnKestrant::ProcessUSBDownloadNUBINImage(std::FILE *file, uint32_t nucleusCount,
                                               uint32_t winMobileCount) {
    kestrant::MessageSession session(PortLink(), *m_pCallbacks);
    return kestrant::NucleusRecords(session, LargestSector(), file, kestrant::FilePosition(file))
        .Download(nucleusCount, winMobileCount);
}

int VrdnKestrant::USBDownloadBinDataEx(std::FILE *file, uint32_t nucleusCount, uint64_t nucleusLength,
                                       uint32_t winMobileCount, uint64_t winMobileLength) {
    // The records follow the file's header.
    kestrant::MessageSession session(PortLink(), *m_pCallbacks);
    return kestrant::NucleusRecords(session, LargestSector(), file, vrdn::flashimage::ImageFileHeader::kSize)
        .DownloadRecords(nucleusCount, nucleusLength, winMobileCount, winMobileLength);
}

bool VrdnKestrant::GetNUBinRecordData(unsigned char *buffer, uint64_t length, std::FILE *file,
                                      uint32_t count) {
    kestrant::MessageSession session(PortLink(), *m_pCallbacks);
    return kestrant::NucleusRecords(session, LargestSector(), file, kestrant::FilePosition(file))
        .ReadRecords(buffer, length, count);
}
