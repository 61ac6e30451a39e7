// Image download: Flash and the buffer forms check the descriptor and forward
// to the image download over the loader's link.

#include "FlashLoaderCodes.h"
#include "ImageDownload.h"
#include "MessageSession.h"
#include "VrdnKestrantLog.h"
#include "VrdnKestrantSupport.h"
#include "kestrant/VrdnKestrant.h"

using kestrant::ImageDownload;

// Only the start address comes from the descriptor. The byte count is the length argument and kind
// is forwarded unchanged; a bad address returns kBadImage before sending.
int VrdnKestrant::FlashBuffer(unsigned char *buffer, const Descriptor &descriptor, uint64_t length,
                              int kind) {
    KESTRANT_LOG(kSeverityInfo, "FlashBuffer: startAddress%s.", descriptor.startAddress);
    uint64_t address = 0;
    if (!kestrant::DescriptorNumber(descriptor.startAddress, address, m_pCallbacks->log))
        return kestrant::flashloader::kBadImage;
    return DownloadBuffer(buffer, address, length, kind);
}

int VrdnKestrant::Flash(const Descriptor &descriptor, int imageKind, uint64_t size) {
    uint64_t address = 0;
    if (!kestrant::DescriptorNumber(descriptor.startAddress, address, m_pCallbacks->log))
        return kestrant::flashloader::kBadImage;
    KESTRANT_LOG(kSeverityVerbose, "Updater: Entering Flash");
    const char *path = descriptor.file;
    // A backup image is sent from the descriptor's backup path instead of its file, and as
    // kKindRaw3.
    if (imageKind == kestrant::kKindBackup) {
        path = descriptor.backupPath;
        imageKind = kestrant::kKindRaw3;
    }
    kestrant::MessageSession session = Session();
    // The file is sent from the parsed address, with size forwarded as given.
    return ImageDownload(session, m_dwLargestSectorSize).SendFile(path, imageKind, address, size);
}

// The three out-parameters are filled by ImageDownload::ReadImageHeader on a fresh session.
int VrdnKestrant::ReadImageHeader(std::FILE *file, uint32_t &word1, uint32_t &word2, bool &wordsMissing) {
    kestrant::MessageSession session = Session();
    return ImageDownload(session, m_dwLargestSectorSize).ReadImageHeader(file, word1, word2, wordsMissing);
}

int VrdnKestrant::ProcessUSBDownloadNUImage(std::FILE *file, uint64_t address, uint64_t size, int flags) {
    kestrant::MessageSession session = Session();
    return ImageDownload(session, m_dwLargestSectorSize).SendImage(file, address, size, flags);
}

bool VrdnKestrant::GetSector(std::FILE *file, unsigned char *buffer, uint32_t size) {
    kestrant::MessageSession session = Session();
    return ImageDownload(session, m_dwLargestSectorSize).GetSector(file, buffer, size);
}

// Ext4 images go to the sparse sender, which takes no size: it works from the file itself.
int VrdnKestrant::ProcessUSBDownloadExt4Image(std::FILE *file, uint64_t address) {
    kestrant::MessageSession session = Session();
    return ImageDownload(session, m_dwLargestSectorSize).SendSparseImage(file, address);
}

int VrdnKestrant::DownloadBuffer(const unsigned char *buffer, uint64_t address, uint64_t size, int kind) {
    kestrant::MessageSession session = Session();
    // Each buffer form builds its own session and an ImageDownload sized by m_dwLargestSectorSize.
    return ImageDownload(session, m_dwLargestSectorSize).SendBuffer(buffer, address, size, kind);
}
