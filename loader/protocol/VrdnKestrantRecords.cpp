// Nucleus bin and Nucleus FFS files, sent by the record transfer.

#include "ImageDownload.h"
#include "MessageSession.h"
#include "kestrant/VrdnKestrant.h"

// Both record counts are forwarded to SendNucleusImage on a fresh session and an ImageDownload
// sized by the largest sector.
int VrdnKestrant::ProcessUSBDownloadNUBINImage(std::FILE *file, uint32_t nucleusCount,
                                               uint32_t winMobileCount) {
    kestrant::MessageSession session = Session();
    return kestrant::ImageDownload(session, m_dwLargestSectorSize)
        .SendNucleusImage(file, nucleusCount, winMobileCount);
}

// Besides the record counts, this form carries the byte length of each group, Nucleus and
// WinMobile.
int VrdnKestrant::USBDownloadBinDataEx(std::FILE *file, uint32_t nucleusCount, uint64_t nucleusLength,
                                       uint32_t winMobileCount, uint64_t winMobileLength) {
    kestrant::MessageSession session = Session();
    return kestrant::ImageDownload(session, m_dwLargestSectorSize)
        .SendNucleusRecords(file, nucleusCount, nucleusLength, winMobileCount, winMobileLength);
}

// Reads count records from the file into a buffer of length bytes. The bool result comes straight
// from ReadNucleusRecords.
bool VrdnKestrant::GetNUBinRecordData(unsigned char *buffer, uint64_t length, std::FILE *file,
                                      uint32_t count) {
    kestrant::MessageSession session = Session();
    return kestrant::ImageDownload(session, m_dwLargestSectorSize)
        .ReadNucleusRecords(buffer, length, file, count);
}
