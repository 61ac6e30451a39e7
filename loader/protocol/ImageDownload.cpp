/*
 * Sends a flash image to the phone over the message session. SendFile opens the file and, unless
 * the caller names a kind, reads its signature to pick the raw, sparse or Nucleus path. Raw files
 * and each sparse run go through SendFileSectors: one FP_StartReqEx with the address and length,
 * then a SectorSource handed to SectorLoop, which feeds the phone the sectors it asks for.
 * SendBuffer takes the same route for memory or zeros, and the Nucleus paths are left to
 * NucleusRecords. The object keeps only the session and the largest sector size, so calls share no
 * state.
 */
#include "ImageDownload.h"

#include <span>

#include "BufferSectors.h"
#include "FileSectors.h"
#include "FlashLoaderCodes.h"
#include "NucleusRecords.h"
#include "SectorLoop.h"
#include "SparseRunSectors.h"
#include "SparseRuns.h"
#include "VrdnKestrantSupport.h"
#include "ZeroSectors.h"
#include "flashimage/ImageFileHeader.h"
#include "flashimage/Signature.h"
#include "kestrant/LoaderOperations.h"
#include "vrdn/formats/ByteOrder.h"

#define IMAGE_LOG(severity, ...) PROTOCOL_LOG(session_.Log(), severity, __VA_ARGS__)

namespace kestrant {

using namespace flashloader;

namespace {
// The start request carries the length in one 32-bit word, so any larger length is refused rather
// than cut short; 0x100000000 bytes would otherwise go out as 0.
constexpr uint64_t kLargestStartSize = 0xFFFFFFFF;

// Given to SectorLoop::Run so that its log lines show whether a file or a buffer was being sent.
constexpr const char *kFilePrefix = "Updater: ";
constexpr const char *kBufferPrefix = "DownloadBuffer: ";
} // namespace

// A zero falls back to kDefaultLargestSector (0x84000), so the sources and loops built here never
// see a largest sector of 0.
ImageDownload::ImageDownload(MessageSession &session, uint32_t largestSector)
    : session_(session), largestSector_(largestSector ? largestSector : kDefaultLargestSector) {}

int ImageDownload::SendFile(const char *path, int kind, uint64_t address, uint64_t size) {
    FilePtr file = OpenForRead(path);
    if (!file) {
        IMAGE_LOG(kSeverityError, "Failed to open file %s for read.", path);
        return kFileFailed;
    }
    uint32_t word1 = 0;
    uint32_t word2 = 0;
    bool wordsMissing = false;
    // Only an unknown kind reads the header. With a kind the caller names, both record counts stay
    // 0 and nothing of the file has been read yet.
    if (kind == kKindUnknown)
        kind = ReadImageHeader(file.get(), word1, word2, wordsMissing);

    // ReadImageHeader can also give kKindWinMobile, which has no case here and ends in the
    // default's kBadImage.
    switch (kind) {
    case kKindNucleus:
    case kKindNucleusFfs:
        IMAGE_LOG(kSeverityVerbose, "Updater: Image Type: NUCLES Bin file");
        return SendNucleusImage(file.get(), word1, word2);
    case kKindRaw:
    case kKindRaw3:
    case kKindRaw8:
        IMAGE_LOG(kSeverityInfo, "Updater: Image Type: %d", kind);
        // The size is only logged: the file's own length is sent.
        return SendImage(file.get(), address, size, kind);
    case kKindSparse:
        IMAGE_LOG(kSeverityVerbose, "Updater: Image Type: Ext4 file");
        // A sparse kind comes only from the caller, since the header never yields it.
        return SendSparseImage(file.get(), address);
    case kKindUnknown:
        // An empty file sends nothing and succeeds; a flash image file whose
        // header words are missing cannot be sent.
        IMAGE_LOG(kSeverityVerbose, "Updater: Image Type: Unknown.");
        // An empty file reads no signature and leaves wordsMissing false, so it gives kOk without
        // sending anything.
        return wordsMissing ? kBadImage : kOk;
    default:
        IMAGE_LOG(kSeverityVerbose, "Updater: Error, Invalid image type.");
        return kBadImage;
    }
}

int ImageDownload::ReadImageHeader(std::FILE *file, uint32_t &word1, uint32_t &word2, bool &wordsMissing) {
    unsigned char signature[vrdn::flashimage::kSignatureSize] = {};
    // Only a read of zero bytes fails. After a short read, the zero-filled rest of the array is
    // still classified.
    if (std::fread(signature, 1, sizeof signature, file) == 0) {
        IMAGE_LOG(kSeverityInfo, "Error, Unable to read image signature.\r\n");
        return kKindUnknown;
    }
    int kind;
    // A missing pair of count words is logged as an error only for the ffs form; the other kinds
    // log it as info.
    int missingSeverity = kSeverityInfo;
    switch (vrdn::flashimage::ClassifySignature(std::span<const uint8_t>(signature, sizeof signature))) {
    case vrdn::flashimage::FileKind::WinMobile:
        IMAGE_LOG(kSeverityInfo, "WinMobile bin file format\n");
        kind = kKindWinMobile;
        break;
    case vrdn::flashimage::FileKind::Nucleus:
        IMAGE_LOG(kSeverityInfo, "Nucles bin file format\n");
        kind = kKindNucleus;
        break;
    case vrdn::flashimage::FileKind::NucleusFfs:
        IMAGE_LOG(kSeverityVerbose, "Updater: Nucles ffs file format\n");
        kind = kKindNucleusFfs;
        missingSeverity = kSeverityError;
        break;
    default:
        // Any other signature means a raw image, so the file goes back to its start and the
        // signature bytes are sent as data.
        SeekOrReport(file, 0);
        return kKindRaw;
    }
    unsigned char words[8] = {};
    const size_t first = std::fread(words, 1, 4, file);
    // The second word is read only if the first gave bytes. A short read of 1 to 3 bytes still
    // counts as present, with the rest zero.
    const size_t second = first ? std::fread(words + 4, 1, 4, file) : 0;
    if (first == 0 || second == 0) {
        session_.Log().Write(missingSeverity, __LINE__, "Error, Unable to read image start/length\r\n");
        wordsMissing = true;
        return kKindUnknown;
    }
    // Little-endian: the bytes 02 00 00 00 give 2. word1 becomes the Nucleus count and word2 the
    // WinMobile count for SendNucleusImage.
    word1 = vrdn::formats::LoadLe32(words);
    word2 = vrdn::formats::LoadLe32(words + 4);
    return kind;
}

int ImageDownload::SendImage(std::FILE *file, uint64_t address, uint64_t size, int flags) {
    // A sparse run's bytes follow on from where the file stands; any other
    // image is the whole file.
    const bool run = flags == kKindSparse;
    const uint64_t start = run ? FilePosition(file) : 0;
    const uint64_t length = run ? size : FileLength(file);
    FileSectors source(file, start, length, largestSector_, session_.Log());
    return SendFileSectors(address, size, length, flags, source);
}

int ImageDownload::SendFileSectors(uint64_t address, uint64_t size, uint64_t length, int flags,
                                   SectorSource &source) {
    IMAGE_LOG(kSeverityVerbose, "Updater: begin address: 0x%llx, size: 0x%llx.",
              static_cast<unsigned long long>(address), static_cast<unsigned long long>(size));
    IMAGE_LOG(kSeverityVerbose, "Updater: Sending FP_StartReqEx.");
    // A sparse run goes out with the raw kind in its start request.
    if (flags == kKindSparse)
        flags = kKindRaw;
    if (length > kLargestStartSize) {
        IMAGE_LOG(kSeverityError, "Updater: image size 0x%llx does not fit the start request.",
                  static_cast<unsigned long long>(length));
        return kRefused;
    }
    // From 4 GiB the id gains the 0xBB mark and the address is sent in 512-byte units. For
    // example, 0x120000000 goes out as id 0xBBF4 with 0x900000, while 0x8000 goes as id 0xF4 with
    // 0x8000.
    const int result = session_.Send(IdFor(kStartReqEx, address), static_cast<uint8_t>(flags),
                                     {AddressParam(address, address), static_cast<uint32_t>(length), 0});
    // If the start request cannot be written, the link's 2 or 3 is returned and no sector loop
    // runs.
    if (result != kOk)
        return result;
    return SectorLoop(session_, largestSector_).Run(kFilePrefix, source);
}

bool ImageDownload::GetSector(std::FILE *file, unsigned char *buffer, uint32_t size) {
    uint64_t position = FilePosition(file);
    return ReadPieceAt(file, position, buffer, size, session_.Log(), kSeverityError);
}

int ImageDownload::SendSparseImage(std::FILE *file, uint64_t address) {
    SparseRuns runs(session_.Log());
    int result = runs.Read(file, address);
    if (result != kOk)
        return result;
    for (const SparseRun &run : runs.Runs()) {
        // A run with no pieces sends no start request at all.
        if (run.pieces.empty())
            continue;
        SparseRunSectors source(file, run, largestSector_, session_.Log());
        // Each run gives its own length as both size and length. The first failing run stops the
        // rest, and the runs before it have already been sent.
        result = SendFileSectors(run.address, run.length, run.length, kKindSparse, source);
        if (result != kOk)
            return result;
    }
    return kOk;
}

int ImageDownload::SendBuffer(const unsigned char *buffer, uint64_t address, uint64_t size, int kind) {
    IMAGE_LOG(kSeverityInfo, "DownloadBuffer: begin address: 0x%llx, size: 0x%llx.",
              static_cast<unsigned long long>(address), static_cast<unsigned long long>(size));
    IMAGE_LOG(kSeverityVerbose, "DownloadBuffer: Sending FP_StartReqEx.");
    const bool zeros = kind == kKindZeros;
    // A null buffer is refused before anything is written to the link, except for zeros, which
    // read no buffer.
    if (!zeros && !buffer)
        return kNullBuffer;
    if (size > kLargestStartSize) {
        IMAGE_LOG(kSeverityError, "DownloadBuffer: size 0x%llx does not fit the start request.",
                  static_cast<unsigned long long>(size));
        return kRefused;
    }
    // Buffers and zeros always go out with the raw kind, whatever kind was passed in.
    const int result = session_.Send(IdFor(kStartReqEx, address), static_cast<uint8_t>(kKindRaw),
                                     {AddressParam(address, address), static_cast<uint32_t>(size), 0});
    if (result != kOk)
        return result;

    SectorLoop loop(session_, largestSector_);
    if (zeros) {
        // Zeros need no length here: the sector loop takes the sector sizes from the phone's
        // requests.
        ZeroSectors source(largestSector_, session_.Log());
        return loop.Run(kBufferPrefix, source);
    }
    BufferSectors source(buffer, size, session_.Log());
    return loop.Run(kBufferPrefix, source);
}

int ImageDownload::SendNucleusImage(std::FILE *file, uint32_t nucleusCount, uint32_t winMobileCount) {
    // The records start where the file stands, which after ReadImageHeader is just past the two
    // count words.
    return NucleusRecords(session_, largestSector_, file, FilePosition(file))
        .Download(nucleusCount, winMobileCount);
}

// This reads from right after the header, whatever the file's current position.
int ImageDownload::SendNucleusRecords(std::FILE *file, uint32_t nucleusCount, uint64_t nucleusLength,
                                      uint32_t winMobileCount, uint64_t winMobileLength) {
    // The records follow the file's header.
    return NucleusRecords(session_, largestSector_, file, vrdn::flashimage::ImageFileHeader::kSize)
        .DownloadRecords(nucleusCount, nucleusLength, winMobileCount, winMobileLength);
}

bool ImageDownload::ReadNucleusRecords(unsigned char *buffer, uint64_t length, std::FILE *file,
                                       uint32_t count) {
    return NucleusRecords(session_, largestSector_, file, FilePosition(file))
        .ReadRecords(buffer, length, count);
}

} // namespace kestrant
