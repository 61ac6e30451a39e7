// Image download: Flash tells the kind of file apart and sends it through the
// sector loop, in which the phone asks for one sector after the other.

#include <algorithm>
#include <cstring>

#include "BufferSectors.h"
#include "FileSectors.h"
#include "MessageSession.h"
#include "SectorLoop.h"
#include "SparseRunSectors.h"
#include "SparseRuns.h"
#include "VrdnKestrantLog.h"
#include "VrdnKestrantSupport.h"
#include "ZeroSectors.h"
#include "flashimage/Signature.h"
#include "kestrant/VrdnKestrant.h"
#include "vrdn/formats/ByteOrder.h"

namespace {
constexpr uint64_t kLargestStartSize = 0xFFFFFFFF;

constexpr const char *kFilePrefix = "Updater: ";
constexpr const char *kBufferPrefix = "DownloadBuffer: ";
} // namespace

int VrdnKestrant::FlashBuffer(unsigned char *buffer, const Descriptor &descriptor, uint64_t length,
                              int kind) {
    KESTRANT_LOG(kSeverityInfo, "FlashBuffer: startAddress%s.", descriptor.startAddress);
    return DownloadBuffer(buffer, kestrant::ParseHex(descriptor.startAddress), length, kind);
}

int VrdnKestrant::Flash(const Descriptor &descriptor, int imageKind, uint64_t size) {
    const uint64_t address = kestrant::ParseHex(descriptor.startAddress);
    KESTRANT_LOG(kSeverityVerbose, "Updater: Entering Flash");
    const char *path = descriptor.file;
    if (imageKind == kKindBackup) {
        path = descriptor.backupPath;
        imageKind = kKindRaw3;
    }
    kestrant::FilePtr file = kestrant::OpenForRead(path);
    if (!file) {
        KESTRANT_LOG(kSeverityError, "Failed to open file %s for read.", path);
        return kFileFailed;
    }
    uint32_t word1 = 0;
    uint32_t word2 = 0;
    bool wordsMissing = false;
    if (imageKind == kKindUnknown)
        imageKind = ReadImageHeader(file.get(), word1, word2, wordsMissing);

    switch (imageKind) {
    case kKindNucleus:
    case kKindNucleusFfs:
        KESTRANT_LOG(kSeverityVerbose, "Updater: Image Type: NUCLES Bin file");
        return ProcessUSBDownloadNUBINImage(file.get(), word1, word2);
    case kKindRaw:
    case kKindRaw3:
    case kKindRaw8:
        KESTRANT_LOG(kSeverityInfo, "Updater: Image Type: %d", imageKind);
        // The size is only logged: the file's own length is sent.
        return ProcessUSBDownloadNUImage(file.get(), address, size, imageKind);
    case kKindSparse:
        KESTRANT_LOG(kSeverityVerbose, "Updater: Image Type: Ext4 file");
        return ProcessUSBDownloadExt4Image(file.get(), address);
    case kKindUnknown:
        // An empty file sends nothing and succeeds; a flash image file whose
        // header words are missing cannot be sent.
        KESTRANT_LOG(kSeverityVerbose, "Updater: Image Type: Unknown.");
        return wordsMissing ? kBadImage : kOk;
    default:
        KESTRANT_LOG(kSeverityVerbose, "Updater: Error, Invalid image type.");
        return kBadImage;
    }
}

int VrdnKestrant::ReadImageHeader(std::FILE *file, uint32_t &word1, uint32_t &word2, bool &wordsMissing) {
    unsigned char signature[vrdn::flashimage::kSignatureSize] = {};
    if (std::fread(signature, 1, sizeof signature, file) == 0) {
        KESTRANT_LOG(kSeverityInfo, "Error, Unable to read image signature.\r\n");
        return kKindUnknown;
    }
    int kind;
    int missingSeverity = kestrant::kSeverityInfo;
    switch (vrdn::flashimage::ClassifySignature(std::span<const uint8_t>(signature, sizeof signature))) {
    case vrdn::flashimage::FileKind::WinMobile:
        KESTRANT_LOG(kSeverityInfo, "WinMobile bin file format\n");
        kind = kKindWinMobile;
        break;
    case vrdn::flashimage::FileKind::Nucleus:
        KESTRANT_LOG(kSeverityInfo, "Nucles bin file format\n");
        kind = kKindNucleus;
        break;
    case vrdn::flashimage::FileKind::NucleusFfs:
        KESTRANT_LOG(kSeverityVerbose, "Updater: Nucles ffs file format\n");
        kind = kKindNucleusFfs;
        missingSeverity = kestrant::kSeverityError;
        break;
    default:
        kestrant::SeekOrReport(file, 0);
        return kKindRaw;
    }
    unsigned char words[8] = {};
    const size_t first = std::fread(words, 1, 4, file);
    const size_t second = first ? std::fread(words + 4, 1, 4, file) : 0;
    if (first == 0 || second == 0) {
        m_pCallbacks->log.Write(missingSeverity, __LINE__, "Error, Unable to read image start/length\r\n");
        wordsMissing = true;
        return kKindUnknown;
    }
    word1 = vrdn::formats::LoadLe32(words);
    word2 = vrdn::formats::LoadLe32(words + 4);
    return kind;
}

int VrdnKestrant::ProcessUSBDownloadNUImage(std::FILE *file, uint64_t address, uint64_t size, int flags) {
    // A sparse run's bytes follow on from where the file stands; any other
    // image is the whole file.
    const bool run = flags == kKindSparse;
    const uint64_t start = run ? kestrant::FilePosition(file) : 0;
    const uint64_t length = run ? size : kestrant::FileLength(file);
    kestrant::FileSectors source(file, start, length, LargestSector(), m_pCallbacks->log);
    return SendFileSectors(address, size, length, flags, source);
}

int VrdnKestrant::SendFileSectors(uint64_t address, uint64_t size, uint64_t length, int flags,
                                  SectorSource &source) {
    KESTRANT_LOG(kSeverityVerbose, "Updater: begin address: 0x%llx, size: 0x%llx.",
                 static_cast<unsigned long long>(address), static_cast<unsigned long long>(size));
    KESTRANT_LOG(kSeverityVerbose, "Updater: Sending FP_StartReqEx.");
    if (flags == kKindSparse)
        flags = kKindRaw;
    if (length > kLargestStartSize) {
        KESTRANT_LOG(kSeverityError, "Updater: image size 0x%llx does not fit the start request.",
                     static_cast<unsigned long long>(length));
        return kRefused;
    }
    const int result = SendMessage(IdFor(kStartReqEx, address), static_cast<uint8_t>(flags),
                                   {AddressParam(address, address), static_cast<uint32_t>(length), 0});
    if (result != kOk)
        return result;
    return RunSectorLoop(kFilePrefix, source);
}

int VrdnKestrant::RunSectorLoop(const char *prefix, SectorSource &source) {
    kestrant::MessageSession session(PortLink(), *m_pCallbacks);
    return kestrant::SectorLoop(session, LargestSector()).Run(prefix, source);
}

void VrdnKestrant::LogGetSectorFailed() { KESTRANT_LOG(kSeverityError, "GetSector failed."); }

void VrdnKestrant::LogSending(const char *text) { KESTRANT_LOG(kSeverityVerbose, "%s", text); }

bool VrdnKestrant::GetSector(std::FILE *file, unsigned char *buffer, uint32_t size) {
    uint64_t position = kestrant::FilePosition(file);
    return ReadSectorAt(file, position, buffer, size, true);
}

bool VrdnKestrant::ReadSectorAt(std::FILE *file, uint64_t &position, unsigned char *buffer, uint32_t size,
                                bool report) {
    return report ? kestrant::ReadPieceAt(file, position, buffer, size, m_pCallbacks->log,
                                          kestrant::kSeverityError)
                  : kestrant::ReadPieceQuietly(file, position, buffer, size);
}

bool VrdnKestrant::ReadSparseSectorAt(std::FILE *file, uint64_t &position, unsigned char *buffer,
                                      uint32_t size, bool report) {
    // Sparse runs belong to the download that reads them: none is in progress here.
    return kestrant::SparseRunSectors::ReadRun(file, nullptr, position, buffer, size, report,
                                               m_pCallbacks->log);
}

void VrdnKestrant::ClearSparseState() {
    // Nothing to clear: a sparse download keeps its runs to itself.
}

int VrdnKestrant::ProcessUSBDownloadExt4Image(std::FILE *file, uint64_t address) {
    kestrant::SparseRuns runs(m_pCallbacks->log);
    int result = runs.Read(file, address);
    if (result != kOk)
        return result;
    for (const SparseRun &run : runs.Runs()) {
        if (run.pieces.empty())
            continue;
        kestrant::SparseRunSectors source(file, run, LargestSector(), m_pCallbacks->log);
        result = SendFileSectors(run.address, run.length, run.length, kKindSparse, source);
        if (result != kOk)
            return result;
    }
    return kOk;
}

int VrdnKestrant::BuildSparseRuns(std::FILE *file, uint64_t address) {
    return kestrant::SparseRuns(m_pCallbacks->log).Read(file, address);
}

int VrdnKestrant::DownloadBuffer(const unsigned char *buffer, uint64_t address, uint64_t size, int kind) {
    KESTRANT_LOG(kSeverityInfo, "DownloadBuffer: begin address: 0x%llx, size: 0x%llx.",
                 static_cast<unsigned long long>(address), static_cast<unsigned long long>(size));
    KESTRANT_LOG(kSeverityVerbose, "DownloadBuffer: Sending FP_StartReqEx.");
    const bool zeros = kind == kKindZeros;
    if (!zeros && !buffer)
        return kNullBuffer;
    if (size > kLargestStartSize) {
        KESTRANT_LOG(kSeverityError, "DownloadBuffer: size 0x%llx does not fit the start request.",
                     static_cast<unsigned long long>(size));
        return kRefused;
    }
    int result = SendMessage(IdFor(kStartReqEx, address), static_cast<uint8_t>(kKindRaw),
                             {AddressParam(address, address), static_cast<uint32_t>(size), 0});
    if (result != kOk)
        return result;

    if (zeros) {
        kestrant::ZeroSectors source(LargestSector(), m_pCallbacks->log);
        return RunSectorLoop(kBufferPrefix, source);
    }
    kestrant::BufferSectors source(buffer, size, m_pCallbacks->log);
    return RunSectorLoop(kBufferPrefix, source);
}

void VrdnKestrant::LogFilling() { KESTRANT_LOG(kSeverityInfo, "DownloadBuffer: Filling zero data."); }
