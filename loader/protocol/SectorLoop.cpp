/*
 * Answers the phone's sector requests for one image transfer, taking each sector's bytes from a
 * SectorSource. Every FP_ImageOK names a sector size, which is checked against largestSector_,
 * acknowledged, and answered with the next sector from Next. The sum SendSector computes is
 * compared with the one the phone returns for that sector in the following reply. The source is
 * prepared once, at the first valid request, and asked to read ahead after each sector.
 */
#include "SectorLoop.h"

#include "FlashLoaderCodes.h"
#include "ReplyCode.h"
#include "kestrant/IncomingMessage.h"

namespace kestrant {

int SectorLoop::Run(const char *prefix, SectorSource &source) {
    const ProtocolLog &log = session_.Log();
    bool prepared = false;
    uint32_t checksum = 0;
    bool sent = false;
    bool skip = false;
    while (true) {
        unsigned char bytes[IncomingMessage::kSize];
        if (session_.ReadReply(bytes, sizeof bytes) != flashloader::kOk) {
            PROTOCOL_LOG(log, kSeverityError, "Error, read com port failed.");
            return flashloader::kReadFailed;
        }
        const IncomingMessage reply(bytes, sizeof bytes);
        switch (reply.Code()) {
        case FP_ImageOK: {
            PROTOCOL_LOG(log, kSeverityVerbose, "%sFP_ImageOK received.", prefix);
            const uint32_t sectorSize = reply.Word1();
            PROTOCOL_LOG(log, kSeverityVerbose, "%ssector size = 0x%08x", prefix, sectorSize);
            if (sectorSize == 0 || sectorSize > largestSector_) {
                PROTOCOL_LOG(log, kSeverityError, "Error, invalid transfer size is recieved from target.");
                return flashloader::kRefused;
            }
            // Prepare runs only once, after the first size has passed the check, so a refused
            // first request allocates nothing.
            if (!prepared) {
                if (source.Prepare() != flashloader::kOk) {
                    PROTOCOL_LOG(log, kSeverityError, "Error, failed to allocate memory.");
                    return flashloader::kNoMemory;
                }
                prepared = true;
            }
            // Word2 carries the phone's sum of the sector sent before. With no sector sent yet it
            // may instead hold kSkipChecksum, which switches off every later comparison,
            // FP_Finished's included, and turns each acknowledgement into kFinishedAckMore.
            if (sent && !skip) {
                PROTOCOL_LOG(log, kSeverityVerbose, "recv_chksum = 0x%x, checksum = 0x%x", reply.Word2(),
                             checksum);
                if (reply.Word2() != checksum) {
                    PROTOCOL_LOG(log, kSeverityVerbose, "Checksum Error");
                    return flashloader::kChecksumError;
                }
            } else if (reply.Word2() == flashloader::kSkipChecksum) {
                // Only before the first sector: later the marker is compared like any sum.
                PROTOCOL_LOG(log, kSeverityVerbose, "Skip Checksum");
                skip = true;
            }
            if (session_.SendAck(skip ? flashloader::kFinishedAckMore : flashloader::kImageOkAck) !=
                flashloader::kOk) {
                PROTOCOL_LOG(log, kSeverityError, "Failed to receive ACK");
                return flashloader::kTransferFailed;
            }
            if (skip)
                PROTOCOL_LOG(log, kSeverityVerbose, "%sSend FP_FinishedAck_More", prefix);
            else
                PROTOCOL_LOG(log, kSeverityVerbose, "%sSend FP_ImageOK_ACK", prefix);
            const unsigned char *data = nullptr;
            uint32_t length = 0;
            bool progress = false;
            // The source fills data, length and progress; SendSector sends length bytes and leaves
            // their sum in checksum for the next reply.
            if (source.Next(sectorSize, data, length, progress) != flashloader::kOk)
                return flashloader::kTransferFailed;
            if (session_.SendSector(data, length, progress, checksum) != flashloader::kOk) {
                PROTOCOL_LOG(log, kSeverityError, "Error, SendSectorEx failed.");
                return flashloader::kTransferFailed;
            }
            sent = true;
            // The phone still has the sector's tail to take in and sum: the
            // next sector is read meanwhile, so the line does not wait on the file.
            source.ReadAhead(length);
            break;
        }
        case FP_Finished:
            PROTOCOL_LOG(log, kSeverityVerbose, "%sReceived FP_Finished", prefix);
            // The last sector's sum arrives in Word1 here; with no sector sent, or the skip marker
            // seen, nothing is compared.
            if (sent && !skip && reply.Word1() != checksum) {
                PROTOCOL_LOG(log, kSeverityVerbose, "Checksum Error");
                return flashloader::kChecksumError;
            }
            if (session_.SendAck(flashloader::kFinishedAck) != flashloader::kOk)
                return flashloader::kWriteFailed;
            PROTOCOL_LOG(log, kSeverityVerbose, "%sFP_Finished end.", prefix);
            return flashloader::kOk;
        // Size and address refusals end the transfer with kRefused and send no acknowledgement.
        case FP_ImageTooLarge:
            PROTOCOL_LOG(log, kSeverityError, "%sReceived FP_ImageTooLarge", prefix);
            return flashloader::kRefused;
        case FP_AddrWrong:
            PROTOCOL_LOG(log, kSeverityError, "%sReceived FP_AddrWrong", prefix);
            return flashloader::kRefused;
        // There is no limit on ignored replies here; each one just leads to the next read.
        default:
            break; // the phone's other codes, FP_Failed included, are not for this loop
        }
    }
}

} // namespace kestrant
