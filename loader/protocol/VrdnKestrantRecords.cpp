// Nucleus bin and Nucleus FFS files: whole records in batches the phone asks
// for, a pass for the Nucleus records and one for the WinMobile records.

#include <cstring>

#include "ReplyCode.h"
#include "Timing.h"
#include "VrdnKestrantLog.h"
#include "VrdnKestrantSupport.h"
#include "flashimage/ImageFileHeader.h"
#include "flashimage/RecordHeader.h"
#include "kestrant/IncomingMessage.h"
#include "kestrant/VrdnKestrant.h"

namespace {
constexpr uint8_t kNucleusPassFlags = 1;
constexpr uint8_t kWinMobilePassFlags = 0;
constexpr int kUnexpectedAllowed = 5;
constexpr uint32_t kUnexpectedPauseMs = 10;
constexpr uint64_t kLargestTotal = 0xFFFFFFFF;
} // namespace

int VrdnKestrant::ProcessUSBDownloadNUBINImage(std::FILE *file, uint32_t nucleusCount,
                                               uint32_t winMobileCount) {
    using vrdn::flashimage::RecordHeader;
    unsigned char bytes[RecordHeader::kSize];
    if (std::fread(bytes, 1, sizeof bytes, file) != sizeof bytes) {
        KESTRANT_LOG(kSeverityError, "Failed to read the bin file.");
        return kBadImage;
    }
    const RecordHeader first = *RecordHeader::Decode(bytes);
    KESTRANT_LOG(kSeverityVerbose, "Updater: rec_addr: 0x%08x, size = 0x%x, prop=0x%x", first.address,
                 first.length, first.property);
    // Every record of a group is taken to be as long as the group's first.
    const uint64_t nucleusLength = uint64_t{first.length} + RecordHeader::kSize;
    uint64_t winMobileLength = 0;
    if (winMobileCount != 0) {
        kestrant::SeekOrReport(file,
                               vrdn::flashimage::FirstWinMobileRecordOffset(nucleusCount, first.length));
        if (std::fread(bytes, 1, sizeof bytes, file) != sizeof bytes) {
            KESTRANT_LOG(kSeverityError, "Ailed to read the bin file.");
            return kBadImage;
        }
        winMobileLength = uint64_t{RecordHeader::Decode(bytes)->length} + RecordHeader::kSize;
    }
    kestrant::SeekOrReport(file, vrdn::flashimage::ImageFileHeader::kSize);
    m_ReadPosition = vrdn::flashimage::ImageFileHeader::kSize;
    return USBDownloadBinDataEx(file, nucleusCount, nucleusLength, winMobileCount, winMobileLength);
}

int VrdnKestrant::USBDownloadBinDataEx(std::FILE *file, uint32_t nucleusCount, uint64_t nucleusLength,
                                       uint32_t winMobileCount, uint64_t winMobileLength) {
    KESTRANT_LOG(kSeverityInfo, "Updater: USBDownloadBinDataEx\n");
    // Totals go out in 32 bits: refuse before anything is sent.
    if (nucleusCount * nucleusLength > kLargestTotal || winMobileCount * winMobileLength > kLargestTotal) {
        KESTRANT_LOG(kSeverityError, "Updater: record totals do not fit the start request.");
        return kRefused;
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
        KESTRANT_LOG(kSeverityVerbose, "Updater: Sending FP_StartReqEx\n");
        int result = SendMessage(kStartReqEx, flags, {count, static_cast<uint32_t>(count * length)});
        if (result != kOk)
            return result;
        bool passDone = false;
        while (!passDone) {
            unsigned char bytes[IncomingMessage::kSize];
            // A failed read holds no reply: never act on the previous one.
            if (ReadReply(bytes, sizeof bytes) != kOk)
                return kReadFailed;
            const IncomingMessage reply(bytes, sizeof bytes);
            if (reply.Code() == kestrant::FP_ImageOK) {
                KESTRANT_LOG(kSeverityVerbose, "Updater: FP_ImageOK received.\n");
                const uint32_t transfer = reply.Word1();
                if (transfer == 0 || transfer > LargestSector()) {
                    KESTRANT_LOG(kSeverityError, "Error, invalid transfer size is recieved from target.");
                    return kRefused;
                }
                const uint32_t batch = static_cast<uint32_t>(transfer / length);
                KESTRANT_LOG(kSeverityVerbose, "transfer size = 0x%08x, record count = %d\n", transfer,
                             static_cast<int>(batch));
                if (transfer > capacity) {
                    // Grows to the largest transfer the phone asked for.
                    buffer = kestrant::AllocateBuffer(transfer);
                    if (!buffer) {
                        KESTRANT_LOG(kSeverityVerbose, "Error, failed to allocate memory.");
                        return kNoMemory;
                    }
                    capacity = transfer;
                }
                std::memset(buffer.get(), 0, transfer);
                if (sent) {
                    sent = false;
                    if (reply.Word2() != checksum) {
                        KESTRANT_LOG(kSeverityVerbose, "Checksum error: recv_chksum = 0x%x, checksum = 0x%x",
                                     reply.Word2(), checksum);
                        return kChecksumError;
                    }
                }
                KESTRANT_LOG(kSeverityVerbose, "Updater: Send FP_ImageOK_ACK\n");
                result = SendAck(kImageOkAck);
                if (result != kOk)
                    return result;
                if (!GetNUBinRecordData(buffer.get(), length, file, batch))
                    return kBadImage;
                KESTRANT_LOG(kSeverityVerbose, "Updater: sending the image data\n");
                result = SendSectorEx(buffer.get(), transfer, true, checksum);
                if (result != kOk)
                    return result;
                recordsSent += batch;
                sent = true;
            } else if (reply.Code() == kestrant::FP_Finished) {
                KESTRANT_LOG(kSeverityVerbose, "Updater: Received FP_Finished\n");
                KESTRANT_LOG(kSeverityVerbose, "Updater: Total %d records downloaded.",
                             static_cast<int>(recordsSent));
                if (sent) {
                    sent = false;
                    if (reply.Word1() != checksum) {
                        KESTRANT_LOG(kSeverityVerbose, "Checksum Error");
                        return kChecksumError;
                    }
                }
                if (flags == kNucleusPassFlags && winMobileCount != 0) {
                    KESTRANT_LOG(kSeverityVerbose, "Updater: WinMobile record represent!\n");
                    SendAck(kMoreRecords);
                    count = winMobileCount;
                    length = winMobileLength;
                    flags = kWinMobilePassFlags;
                    passDone = true;
                } else {
                    return SendAck(kFinishedAck);
                }
            } else {
                kestrant::Pause(kUnexpectedPauseMs);
                if (unexpected == 0)
                    return kReadFailed;
                --unexpected;
            }
        }
    }
}

bool VrdnKestrant::GetNUBinRecordData(unsigned char *buffer, uint64_t length, std::FILE *file,
                                      uint32_t count) {
    if (!buffer)
        return false;
    KESTRANT_LOG(kSeverityVerbose, "Updater: GetNUBinRecordData: rec_num = 0x%x, rec_size = 0x%x", count,
                 static_cast<unsigned>(length));
    kestrant::SeekOrReport(file, m_ReadPosition);
    for (uint32_t record = 0; record < count; ++record) {
        if (std::fread(buffer + record * length, 1, length, file) != length) {
            KESTRANT_LOG(kSeverityVerbose, "Error, Failed to read the record header.");
            return false;
        }
    }
    m_ReadPosition = kestrant::FilePosition(file);
    return true;
}
