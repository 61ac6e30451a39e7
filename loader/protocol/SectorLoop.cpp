#include "SectorLoop.h"

#include "ReplyCode.h"
#include "kestrant/IncomingMessage.h"

namespace kestrant {

int SectorLoop::Run(const char *prefix, VrdnKestrant::SectorSource &source) {
    const ProtocolLog &log = session_.Log();
    bool prepared = false;
    uint32_t checksum = 0;
    bool sent = false;
    bool skip = false;
    while (true) {
        unsigned char bytes[IncomingMessage::kSize];
        if (session_.ReadReply(bytes, sizeof bytes) != VrdnKestrant::kOk) {
            PROTOCOL_LOG(log, kSeverityError, "Error, read com port failed.");
            return VrdnKestrant::kReadFailed;
        }
        const IncomingMessage reply(bytes, sizeof bytes);
        switch (reply.Code()) {
        case FP_ImageOK: {
            PROTOCOL_LOG(log, kSeverityVerbose, "%sFP_ImageOK received.", prefix);
            const uint32_t sectorSize = reply.Word1();
            PROTOCOL_LOG(log, kSeverityVerbose, "%ssector size = 0x%08x", prefix, sectorSize);
            if (sectorSize == 0 || sectorSize > largestSector_) {
                PROTOCOL_LOG(log, kSeverityError, "Error, invalid transfer size is recieved from target.");
                return VrdnKestrant::kRefused;
            }
            if (!prepared) {
                if (source.Prepare() != VrdnKestrant::kOk) {
                    PROTOCOL_LOG(log, kSeverityError, "Error, failed to allocate memory.");
                    return VrdnKestrant::kNoMemory;
                }
                prepared = true;
            }
            if (sent && !skip) {
                PROTOCOL_LOG(log, kSeverityVerbose, "recv_chksum = 0x%x, checksum = 0x%x", reply.Word2(),
                             checksum);
                if (reply.Word2() != checksum) {
                    PROTOCOL_LOG(log, kSeverityVerbose, "Checksum Error");
                    return VrdnKestrant::kChecksumError;
                }
            } else if (reply.Word2() == VrdnKestrant::kSkipChecksum) {
                // Only before the first sector: later the marker is compared like any sum.
                PROTOCOL_LOG(log, kSeverityVerbose, "Skip Checksum");
                skip = true;
            }
            if (session_.SendAck(skip ? VrdnKestrant::kFinishedAckMore : VrdnKestrant::kImageOkAck) !=
                VrdnKestrant::kOk) {
                PROTOCOL_LOG(log, kSeverityError, "Failed to receive ACK");
                return VrdnKestrant::kTransferFailed;
            }
            if (skip)
                PROTOCOL_LOG(log, kSeverityVerbose, "%sSend FP_FinishedAck_More", prefix);
            else
                PROTOCOL_LOG(log, kSeverityVerbose, "%sSend FP_ImageOK_ACK", prefix);
            const unsigned char *data = nullptr;
            uint32_t length = 0;
            bool progress = false;
            if (source.Next(sectorSize, data, length, progress) != VrdnKestrant::kOk)
                return VrdnKestrant::kTransferFailed;
            if (session_.SendSector(data, length, progress, checksum) != VrdnKestrant::kOk) {
                PROTOCOL_LOG(log, kSeverityError, "Error, SendSectorEx failed.");
                return VrdnKestrant::kTransferFailed;
            }
            sent = true;
            // The phone still has the sector's tail to take in and sum: the
            // next sector is read meanwhile, so the line does not wait on the file.
            source.ReadAhead(length);
            break;
        }
        case FP_Finished:
            PROTOCOL_LOG(log, kSeverityVerbose, "%sReceived FP_Finished", prefix);
            if (sent && !skip && reply.Word1() != checksum) {
                PROTOCOL_LOG(log, kSeverityVerbose, "Checksum Error");
                return VrdnKestrant::kChecksumError;
            }
            if (session_.SendAck(VrdnKestrant::kFinishedAck) != VrdnKestrant::kOk)
                return VrdnKestrant::kWriteFailed;
            PROTOCOL_LOG(log, kSeverityVerbose, "%sFP_Finished end.", prefix);
            return VrdnKestrant::kOk;
        case FP_ImageTooLarge:
            PROTOCOL_LOG(log, kSeverityError, "%sReceived FP_ImageTooLarge", prefix);
            return VrdnKestrant::kRefused;
        case FP_AddrWrong:
            PROTOCOL_LOG(log, kSeverityError, "%sReceived FP_AddrWrong", prefix);
            return VrdnKestrant::kRefused;
        default:
            break; // the phone's other codes, FP_Failed included, are not for this loop
        }
    }
}

} // namespace kestrant
