// Image download: Flash tells the kind of file apart and sends it through the
// sector loop, in which the phone asks for one sector after the other.

#include <algorithm>
#include <cstring>

#include "ReplyCode.h"
#include "VrdnKestrantLog.h"
#include "VrdnKestrantSupport.h"
#include "flashimage/Signature.h"
#include "kestrant/IncomingMessage.h"
#include "kestrant/VrdnKestrant.h"
#include "vrdn/formats/ByteOrder.h"
#include "vrdn/formats/SparseImage.h"

namespace {
using vrdn::formats::kSparseChunkHeaderSize;
using vrdn::formats::kSparseHeaderSize;
constexpr uint64_t kLargestStartSize = 0xFFFFFFFF;

constexpr const char *kFilePrefix = "Updater: ";
constexpr const char *kBufferPrefix = "DownloadBuffer: ";

// Moves to position for a read. Quietly, a failed move ends the read; reported,
// it is only logged and reading goes on from wherever the file stands.
bool SeekForRead(std::FILE *file, uint64_t position, bool report) {
    if (!report)
        return fseeko(file, static_cast<off_t>(position), SEEK_SET) == 0;
    kestrant::SeekOrReport(file, position);
    return true;
}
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
    m_ReadPosition = 0;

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
    KESTRANT_LOG(kSeverityVerbose, "Updater: begin address: 0x%llx, size: 0x%llx.",
                 static_cast<unsigned long long>(address), static_cast<unsigned long long>(size));
    KESTRANT_LOG(kSeverityVerbose, "Updater: Sending FP_StartReqEx.");
    if (flags == kKindSparse) {
        flags = kKindRaw;
    } else {
        m_ReadPosition = 0;
        size = kestrant::FileLength(file);
    }
    if (size > kLargestStartSize) {
        KESTRANT_LOG(kSeverityError, "Updater: image size 0x%llx does not fit the start request.",
                     static_cast<unsigned long long>(size));
        return kRefused;
    }
    int result = SendMessage(IdFor(kStartReqEx, address), static_cast<uint8_t>(flags),
                             {AddressParam(address, address), static_cast<uint32_t>(size), 0});
    if (result != kOk)
        return result;

    // Sectors come from the file at the read position (plainly or across
    // the pieces of a sparse run), into one buffer for the whole transfer.
    struct FileSectors : SectorSource {
        VrdnKestrant &loader;
        std::FILE *file;
        std::unique_ptr<unsigned char[]> buffer;
        // Bytes of the transfer not sent yet: a phone asks for the last,
        // short sector by what is left.
        uint64_t left;
        // A sector read ahead from aheadFrom while the phone took in the
        // previous one; the file goes on at aheadTo.
        uint32_t aheadSize = 0;
        uint64_t aheadFrom = 0;
        uint64_t aheadTo = 0;
        FileSectors(VrdnKestrant &owner, std::FILE *source, uint64_t transfer)
            : loader(owner), file(source), left(transfer) {}
        int Prepare() override {
            buffer = kestrant::AllocateBuffer(loader.LargestSector());
            return buffer ? kOk : kNoMemory;
        }
        int Next(uint32_t size, const unsigned char *&data, uint32_t &length, bool &progress) override {
            const bool ready = aheadSize == size && aheadFrom == loader.m_ReadPosition;
            aheadSize = 0;
            if (ready) {
                loader.m_ReadPosition = aheadTo;
            } else if (!loader.GetSector(file, buffer.get(), size)) {
                loader.LogGetSectorFailed();
                return kTransferFailed;
            }
            loader.LogSending("Updater: sending the image data");
            data = buffer.get();
            length = size;
            progress = true;
            left -= std::min<uint64_t>(left, size);
            return kOk;
        }
        void ReadAhead(uint32_t size) override {
            // Quietly: past the end, or when the phone asks for another size,
            // Next reads (and reports) as usual.
            aheadSize = 0;
            size = static_cast<uint32_t>(std::min<uint64_t>(size, left));
            if (size == 0)
                return;
            uint64_t position = loader.m_ReadPosition;
            if (loader.ReadSectorAt(file, position, buffer.get(), size, false)) {
                aheadSize = size;
                aheadFrom = loader.m_ReadPosition;
                aheadTo = position;
            }
        }
    } source(*this, file, size);
    return RunSectorLoop(kFilePrefix, source);
}

int VrdnKestrant::RunSectorLoop(const char *prefix, SectorSource &source) {
    bool prepared = false;
    uint32_t checksum = 0;
    bool sent = false;
    bool skip = false;
    while (true) {
        unsigned char bytes[IncomingMessage::kSize];
        if (ReadReply(bytes, sizeof bytes) != kOk) {
            KESTRANT_LOG(kSeverityError, "Error, read com port failed.");
            return kReadFailed;
        }
        const IncomingMessage reply(bytes, sizeof bytes);
        switch (reply.Code()) {
        case kestrant::FP_ImageOK: {
            KESTRANT_LOG(kSeverityVerbose, "%sFP_ImageOK received.", prefix);
            const uint32_t sectorSize = reply.Word1();
            KESTRANT_LOG(kSeverityVerbose, "%ssector size = 0x%08x", prefix, sectorSize);
            if (sectorSize == 0 || sectorSize > LargestSector()) {
                KESTRANT_LOG(kSeverityError, "Error, invalid transfer size is recieved from target.");
                return kRefused;
            }
            if (!prepared) {
                if (source.Prepare() != kOk) {
                    KESTRANT_LOG(kSeverityError, "Error, failed to allocate memory.");
                    return kNoMemory;
                }
                prepared = true;
            }
            if (sent && !skip) {
                KESTRANT_LOG(kSeverityVerbose, "recv_chksum = 0x%x, checksum = 0x%x", reply.Word2(),
                             checksum);
                if (reply.Word2() != checksum) {
                    KESTRANT_LOG(kSeverityVerbose, "Checksum Error");
                    return kChecksumError;
                }
            } else if (reply.Word2() == kSkipChecksum) {
                // Only before the first sector: later the marker is compared like any sum.
                KESTRANT_LOG(kSeverityVerbose, "Skip Checksum");
                skip = true;
            }
            if (SendAck(skip ? kFinishedAckMore : kImageOkAck) != kOk) {
                KESTRANT_LOG(kSeverityError, "Failed to receive ACK");
                return kTransferFailed;
            }
            if (skip)
                KESTRANT_LOG(kSeverityVerbose, "%sSend FP_FinishedAck_More", prefix);
            else
                KESTRANT_LOG(kSeverityVerbose, "%sSend FP_ImageOK_ACK", prefix);
            const unsigned char *data = nullptr;
            uint32_t length = 0;
            bool progress = false;
            if (source.Next(sectorSize, data, length, progress) != kOk)
                return kTransferFailed;
            if (SendSectorEx(data, length, progress, checksum) != kOk) {
                KESTRANT_LOG(kSeverityError, "Error, SendSectorEx failed.");
                return kTransferFailed;
            }
            sent = true;
            // The phone still has the sector's tail to take in and sum: the
            // next sector is read meanwhile, so the line does not wait on the file.
            source.ReadAhead(length);
            break;
        }
        case kestrant::FP_Finished:
            KESTRANT_LOG(kSeverityVerbose, "%sReceived FP_Finished", prefix);
            if (sent && !skip && reply.Word1() != checksum) {
                KESTRANT_LOG(kSeverityVerbose, "Checksum Error");
                return kChecksumError;
            }
            if (SendAck(kFinishedAck) != kOk)
                return kWriteFailed;
            KESTRANT_LOG(kSeverityVerbose, "%sFP_Finished end.", prefix);
            return kOk;
        case kestrant::FP_ImageTooLarge:
            KESTRANT_LOG(kSeverityError, "%sReceived FP_ImageTooLarge", prefix);
            return kRefused;
        case kestrant::FP_AddrWrong:
            KESTRANT_LOG(kSeverityError, "%sReceived FP_AddrWrong", prefix);
            return kRefused;
        default:
            break; // the phone's other codes, FP_Failed included, are not for this loop
        }
    }
}

void VrdnKestrant::LogGetSectorFailed() { KESTRANT_LOG(kSeverityError, "GetSector failed."); }

void VrdnKestrant::LogSending(const char *text) { KESTRANT_LOG(kSeverityVerbose, "%s", text); }

bool VrdnKestrant::GetSector(std::FILE *file, unsigned char *buffer, uint32_t size) {
    return ReadSectorAt(file, m_ReadPosition, buffer, size, true);
}

bool VrdnKestrant::ReadSectorAt(std::FILE *file, uint64_t &position, unsigned char *buffer, uint32_t size,
                                bool report) {
    if (m_bSparseInProgress)
        return ReadSparseSectorAt(file, position, buffer, size, report);
    if (!SeekForRead(file, position, report))
        return false;
    const size_t got = std::fread(buffer, 1, size, file);
    position = kestrant::FilePosition(file);
    if (got == size)
        return true;
    if (!report)
        return false;
    if (std::ferror(file))
        KESTRANT_LOG(kSeverityError, "ERROR, fread failed.\n");
    KESTRANT_LOG(kSeverityError, "ERROR, fread failed. bytesRead(%d) != sector_size(%d)\n",
                 static_cast<int>(got), static_cast<int>(size));
    return false;
}

bool VrdnKestrant::ReadSparseSectorAt(std::FILE *file, uint64_t &position, unsigned char *buffer,
                                      uint32_t size, bool report) {
    const SparseRun *run = nullptr;
    size_t index = 0;
    for (const SparseRun &candidate : m_Runs) {
        for (index = 0; index < candidate.pieces.size(); ++index) {
            const SparsePiece &piece = candidate.pieces[index];
            if (piece.start <= position && position <= piece.end) {
                run = &candidate;
                break;
            }
        }
        if (run)
            break;
    }
    if (!run) {
        if (report)
            KESTRANT_LOG(kSeverityError, "ERROR, seek ext4 fp failed.");
        return false;
    }
    uint64_t at = position;
    uint32_t done = 0;
    while (done < size) {
        if (index == run->pieces.size()) {
            if (report)
                KESTRANT_LOG(kSeverityError, "ERROR, read ext4 file failed.");
            return false;
        }
        const SparsePiece &piece = run->pieces[index];
        const uint32_t take = static_cast<uint32_t>(std::min<uint64_t>(piece.end - at, size - done));
        if (take > 0) {
            if (!SeekForRead(file, at, report))
                return false;
            if (std::fread(buffer + done, 1, take, file) != take) {
                if (report)
                    KESTRANT_LOG(kSeverityError, "ERROR, read ext4 file failed.");
                return false;
            }
            done += take;
            at += take;
        }
        if (done < size && ++index < run->pieces.size())
            at = run->pieces[index].start;
    }
    position = kestrant::FilePosition(file);
    return true;
}

void VrdnKestrant::ClearSparseState() {
    m_Runs.clear();
    m_SparseRawTotal = 0;
    m_bSparseInProgress = false;
}

int VrdnKestrant::ProcessUSBDownloadExt4Image(std::FILE *file, uint64_t address) {
    ClearSparseState();
    // Every way out leaves the loader reading plainly again.
    struct Cleared {
        VrdnKestrant *loader;
        ~Cleared() { loader->ClearSparseState(); }
    } cleared{this};

    int result = BuildSparseRuns(file, address);
    if (result != kOk)
        return result;
    for (const SparseRun &run : m_Runs) {
        if (run.pieces.empty())
            continue;
        m_ReadPosition = run.pieces.front().start;
        m_bSparseInProgress = true;
        result = ProcessUSBDownloadNUImage(file, run.address, run.length, kKindSparse);
        if (result != kOk)
            return result;
    }
    return kOk;
}

int VrdnKestrant::BuildSparseRuns(std::FILE *file, uint64_t address) {
    unsigned char header[kSparseHeaderSize];
    if (std::fread(header, 1, sizeof header, file) != sizeof header) {
        KESTRANT_LOG(kSeverityFatal, "The ext4 image read fail.");
        return kFileFailed;
    }
    // Header sizes other than the ones read here would shift every chunk.
    vrdn::formats::SparseHeader fields;
    if (vrdn::formats::SparseHeader::Parse(header, fields) != vrdn::formats::SparseHeaderCheck::Ok) {
        KESTRANT_LOG(kSeverityFatal, "The ext4 image header error.");
        return kBadImage;
    }
    KESTRANT_LOG(kSeverityInfo, "Flashing Sparse Image");
    const uint64_t blockSize = fields.blockSize;
    const uint32_t chunks = fields.totalChunks;
    uint64_t output = address;
    m_Runs.emplace_back();
    for (uint32_t chunk = 0; chunk < chunks; ++chunk) {
        unsigned char bytes[kSparseChunkHeaderSize];
        if (std::fread(bytes, 1, sizeof bytes, file) != sizeof bytes) {
            KESTRANT_LOG(kSeverityFatal, "The ext4 image CH read fail.");
            return kFileFailed;
        }
        const uint64_t data = kestrant::FilePosition(file);
        // Only RAW and DONT_CARE chunks are sent; the type is checked below.
        vrdn::formats::SparseChunkHeader chunkHeader;
        vrdn::formats::SparseChunkHeader::Parse(bytes, chunkHeader);
        const uint64_t length = uint64_t{chunkHeader.blocks} * blockSize;
        switch (chunkHeader.Type()) {
        case vrdn::formats::SparseChunkType::Raw: {
            SparseRun &run = m_Runs.back();
            if (run.pieces.empty())
                run.address = output;
            run.pieces.push_back({data, data + length});
            run.length += length;
            m_SparseRawTotal += length;
            kestrant::SeekOrReport(file, data + length);
            break;
        }
        case vrdn::formats::SparseChunkType::DontCare:
            if (!m_Runs.back().pieces.empty())
                m_Runs.emplace_back();
            break;
        default:
            KESTRANT_LOG(kSeverityFatal, "FAIL unknown chunk type in sparse image");
            return kBadImage;
        }
        output += length;
    }
    // A run's length goes out in 32 bits: refuse before anything is sent.
    for (const SparseRun &run : m_Runs) {
        if (run.length > kLargestStartSize) {
            KESTRANT_LOG(kSeverityError,
                         "Updater: sparse run of 0x%llx bytes does not fit the start request.",
                         static_cast<unsigned long long>(run.length));
            return kRefused;
        }
    }
    return kOk;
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

    // Sectors come from the caller's buffer, or are zeros.
    struct BufferSectors : SectorSource {
        VrdnKestrant &loader;
        const unsigned char *buffer;
        uint64_t size;
        bool zeros;
        uint64_t offset = 0;
        std::unique_ptr<unsigned char[]> zeroSector;
        BufferSectors(VrdnKestrant &owner, const unsigned char *from, uint64_t bytes, bool fill)
            : loader(owner), buffer(from), size(bytes), zeros(fill) {}
        int Prepare() override {
            if (!zeros)
                return kOk;
            zeroSector = kestrant::AllocateBuffer(loader.LargestSector());
            return zeroSector ? kOk : kNoMemory;
        }
        int Next(uint32_t sectorSize, const unsigned char *&data, uint32_t &length, bool &progress) override {
            if (zeros) {
                loader.LogFilling();
                data = zeroSector.get();
                length = sectorSize;
                progress = false;
                return kOk;
            }
            loader.LogSending("DownloadBuffer: sending the image data.");
            length = static_cast<uint32_t>(std::min<uint64_t>(sectorSize, size - offset));
            data = buffer + offset;
            offset += length;
            progress = true;
            return kOk;
        }
    } source(*this, buffer, size, zeros);
    return RunSectorLoop(kBufferPrefix, source);
}

void VrdnKestrant::LogFilling() { KESTRANT_LOG(kSeverityInfo, "DownloadBuffer: Filling zero data."); }
