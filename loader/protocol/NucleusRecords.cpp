/*
 * Sends the records of a Nucleus image in two passes, each opened by a start request with its
 * record count and total bytes. Download learns each group's record length from the file, rewinds
 * to just past the image file header and hands over to DownloadRecords. DownloadRecords answers
 * each FP_ImageOK with whole records packed into the transfer size the phone names, and checks the
 * phone's sum of the sector before, until FP_Finished ends a pass. ReadRecords reads from
 * position_ and moves it on, so the second pass reads on where the first stopped.
 */
#include "NucleusRecords.h"

#include <cstring>

#include "FlashLoaderCodes.h"
#include "ReplyCode.h"
#include "Timing.h"
#include "VrdnKestrantSupport.h"
#include "flashimage/ImageFileHeader.h"
#include "flashimage/RecordHeader.h"
#include "kestrant/IncomingMessage.h"

namespace kestrant {
namespace {
// Start-request flags that tell the phone which pass a request opens: 1 for the Nucleus records, 0
// for the WinMobile records.
constexpr uint8_t kNucleusPassFlags = 1;
constexpr uint8_t kWinMobilePassFlags = 0;
// Replies other than FP_ImageOK and FP_Finished are tolerated across the whole download, each
// after a pause. The counter is never reset, so five are let through and the sixth ends the
// download with kReadFailed.
constexpr int kUnexpectedAllowed = 5;
constexpr uint32_t kUnexpectedPauseMs = 10;
constexpr uint64_t kLargestTotal = 0xFFFFFFFF;
} // namespace

int NucleusRecords::Download(uint32_t nucleusCount, uint32_t winMobileCount) {
    using vrdn::flashimage::RecordHeader;
    unsigned char bytes[RecordHeader::kSize];
    if (std::fread(bytes, 1, sizeof bytes, file_) != sizeof bytes) {
        PROTOCOL_LOG(log_, kSeverityError, "Failed to read the bin file.");
        return flashloader::kBadImage;
    }
    // The first record starts where the file now stands; its length field, plus the header's own
    // kSize, sizes every Nucleus record read later.
    const RecordHeader first = *RecordHeader::Decode(bytes);
    PROTOCOL_LOG(log_, kSeverityVerbose, "Updater: rec_addr: 0x%08x, size = 0x%x, prop=0x%x", first.address,
                 first.length, first.property);
    // Every record of a group is taken to be as long as the group's first.
    const uint64_t nucleusLength = uint64_t{first.length} + RecordHeader::kSize;
    uint64_t winMobileLength = 0;
    if (winMobileCount != 0) {
        // The offset of the first WinMobile record is worked out from the Nucleus count and the
        // first length; that record's own header gives the WinMobile record length.
        SeekOrReport(file_, vrdn::flashimage::FirstWinMobileRecordOffset(nucleusCount, first.length));
        if (std::fread(bytes, 1, sizeof bytes, file_) != sizeof bytes) {
            PROTOCOL_LOG(log_, kSeverityError, "Ailed to read the bin file.");
            return flashloader::kBadImage;
        }
        winMobileLength = uint64_t{RecordHeader::Decode(bytes)->length} + RecordHeader::kSize;
    }
    // Both header reads moved the file, so the file and position_ go back to the first record;
    // this replaces the position given to the constructor.
    SeekOrReport(file_, vrdn::flashimage::ImageFileHeader::kSize);
    position_ = vrdn::flashimage::ImageFileHeader::kSize;
    return DownloadRecords(nucleusCount, nucleusLength, winMobileCount, winMobileLength);
}

int NucleusRecords::DownloadRecords(uint32_t nucleusCount, uint64_t nucleusLength, uint32_t winMobileCount,
                                    uint64_t winMobileLength) {
    PROTOCOL_LOG(log_, kSeverityInfo, "Updater: USBDownloadBinDataEx\n");
    // Totals go out in 32 bits: refuse before anything is sent.
    if (nucleusCount * nucleusLength > kLargestTotal || winMobileCount * winMobileLength > kLargestTotal) {
        PROTOCOL_LOG(log_, kSeverityError, "Updater: record totals do not fit the start request.");
        return flashloader::kRefused;
    }
    uint32_t count = nucleusCount;
    uint64_t length = nucleusLength;
    uint8_t flags = kNucleusPassFlags;
    std::unique_ptr<unsigned char[]> buffer;
    uint32_t capacity = 0;
    uint32_t checksum = 0;
    bool sent = false;
    uint32_t recordsSent = 0;
    int unexpected = kUnexpectedAllowed;

    while (true) {
        PROTOCOL_LOG(log_, kSeverityVerbose, "Updater: Sending FP_StartReqEx\n");
        // The total fits in 32 bits because of the check above: 3 records of 0x210 bytes ask for
        // 0x630.
        int result =
            session_.Send(flashloader::kStartReqEx, flags, {count, static_cast<uint32_t>(count * length)});
        if (result != flashloader::kOk)
            return result;
        bool passDone = false;
        while (!passDone) {
            unsigned char bytes[IncomingMessage::kSize];
            // A failed read holds no reply: never act on the previous one.
            if (session_.ReadReply(bytes, sizeof bytes) != flashloader::kOk)
                return flashloader::kReadFailed;
            const IncomingMessage reply(bytes, sizeof bytes);
            if (reply.Code() == FP_ImageOK) {
                PROTOCOL_LOG(log_, kSeverityVerbose, "Updater: FP_ImageOK received.\n");
                const uint32_t transfer = reply.Word1();
                if (transfer == 0 || transfer > largestSector_) {
                    PROTOCOL_LOG(log_, kSeverityError,
                                 "Error, invalid transfer size is recieved from target.");
                    return flashloader::kRefused;
                }
                // Only whole records go out: a transfer of 0x1000 with records of 0x210 bytes
                // takes 7 of them, 0xE70 bytes, and the rest stays zero from the memset below.
                const uint32_t batch = static_cast<uint32_t>(transfer / length);
                PROTOCOL_LOG(log_, kSeverityVerbose, "transfer size = 0x%08x, record count = %d\n", transfer,
                             static_cast<int>(batch));
                if (transfer > capacity) {
                    // Grows to the largest transfer the phone asked for.
                    buffer = AllocateBuffer(transfer);
                    if (!buffer) {
                        PROTOCOL_LOG(log_, kSeverityVerbose, "Error, failed to allocate memory.");
                        return flashloader::kNoMemory;
                    }
                    capacity = transfer;
                }
                std::memset(buffer.get(), 0, transfer);
                if (sent) {
                    sent = false;
                    // Word2 of this FP_ImageOK carries the phone's sum of the sector sent before;
                    // SendSector filled checksum with ours.
                    if (reply.Word2() != checksum) {
                        PROTOCOL_LOG(log_, kSeverityVerbose,
                                     "Checksum error: recv_chksum = 0x%x, checksum = 0x%x", reply.Word2(),
                                     checksum);
                        return flashloader::kChecksumError;
                    }
                }
                PROTOCOL_LOG(log_, kSeverityVerbose, "Updater: Send FP_ImageOK_ACK\n");
                result = session_.SendAck(flashloader::kImageOkAck);
                if (result != flashloader::kOk)
                    return result;
                if (!ReadRecords(buffer.get(), length, batch))
                    return flashloader::kBadImage;
                PROTOCOL_LOG(log_, kSeverityVerbose, "Updater: sending the image data\n");
                result = session_.SendSector(buffer.get(), transfer, true, checksum);
                if (result != flashloader::kOk)
                    return result;
                recordsSent += batch;
                sent = true;
            } else if (reply.Code() == FP_Finished) {
                PROTOCOL_LOG(log_, kSeverityVerbose, "Updater: Received FP_Finished\n");
                PROTOCOL_LOG(log_, kSeverityVerbose, "Updater: Total %d records downloaded.",
                             static_cast<int>(recordsSent));
                if (sent) {
                    sent = false;
                    if (reply.Word1() != checksum) {
                        PROTOCOL_LOG(log_, kSeverityVerbose, "Checksum Error");
                        return flashloader::kChecksumError;
                    }
                }
                // A WinMobile group sends kMoreRecords and leaves the inner loop, so the outer
                // loop opens the second pass with a new start request; sent was just cleared, so
                // there is no sum to check at first.
                if (flags == kNucleusPassFlags && winMobileCount != 0) {
                    PROTOCOL_LOG(log_, kSeverityVerbose, "Updater: WinMobile record represent!\n");
                    session_.SendAck(flashloader::kMoreRecords);
                    count = winMobileCount;
                    length = winMobileLength;
                    flags = kWinMobilePassFlags;
                    passDone = true;
                } else {
                    return session_.SendAck(flashloader::kFinishedAck);
                }
            } else {
                Pause(kUnexpectedPauseMs);
                if (unexpected == 0)
                    return flashloader::kReadFailed;
                --unexpected;
            }
        }
    }
}

// Each call seeks back to position_, reads count records back to back and stores where the file
// then stands; a null buffer gives false before anything is read.
bool NucleusRecords::ReadRecords(unsigned char *buffer, uint64_t length, uint32_t count) {
    if (!buffer)
        return false;
    PROTOCOL_LOG(log_, kSeverityVerbose, "Updater: GetNUBinRecordData: rec_num = 0x%x, rec_size = 0x%x",
                 count, static_cast<unsigned>(length));
    SeekOrReport(file_, position_);
    for (uint32_t record = 0; record < count; ++record) {
        if (std::fread(buffer + record * length, 1, length, file_) != length) {
            PROTOCOL_LOG(log_, kSeverityVerbose, "Error, Failed to read the record header.");
            return false;
        }
    }
    position_ = FilePosition(file_);
    return true;
}

} // namespace kestrant
