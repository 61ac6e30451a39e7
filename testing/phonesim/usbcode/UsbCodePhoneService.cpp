// Read-back, erase, loop-backs, flash information, IMEI and reset as the
// phone runs them.

#include <algorithm>
#include <cstdio>

#include "phonesim/FlashLoaderSum.h"
#include "phonesim/UsbCodeCodes.h"
#include "phonesim/UsbCodePhone.h"

namespace vrdn::phonesim {

using namespace usbcode;

namespace {
// Length of the status reply to an erase, which carries no body.
constexpr size_t kStatusLength = 8;
// A reply that carries data: code, three bytes, the data, four bytes.
constexpr size_t kDataReplyExtra = 8;
// The only IMEI read-back sizes accepted: 15 bytes for one SIM, 30 for two.
constexpr uint32_t kImeiSingle = 15;
constexpr uint32_t kImeiDouble = 30;
// Longest IMEI download accepted; the shortest is kImeiSingle.
constexpr uint32_t kLongestImeiFile = 64;
} // namespace

// The journal entry is pushed before the refusal check, so a refused read-back is still recorded,
// unfinished; the checks then reject an address outside the flash before a range that runs past
// its end.
void UsbCodePhone::StartUpload(const FlashLoaderFrame &frame) {
    const bool spare = frame.id == kUploadReqSpare;
    uploads_.push_back({frame.params[0], frame.params[1], spare, {}, false});
    // A refused request returns before upload_ is reset, so the previous read-back's state stays
    // as it was.
    if (TakeRefusal())
        return;
    upload_ = {};
    upload_.address = frame.params[0];
    upload_.size = frame.params[1];
    upload_.spare = spare;
    // With spare bytes the size counts pages and their spare areas.
    const auto &g = settings_.geometry;
    // With spare, only whole page-plus-spare units count as flash data: with 2048-byte pages and
    // 64 spare bytes, a size of 4224 is 2 units and 4096 data bytes, and 3000 rounds down to 2048.
    const uint64_t dataBytes =
        spare ? uint64_t{upload_.size} / (g.pageSize + g.spareBytesPerPage) * g.pageSize : upload_.size;
    if (upload_.address >= settings_.FlashSize()) {
        Reply(kAddrWrong);
        return;
    }
    // upload_.address is 64-bit, so this sum cannot wrap for a 32-bit address near the top.
    if (upload_.address + dataBytes > settings_.FlashSize()) {
        Reply(kImageTooLarge);
        return;
    }
    // A zero-size read-back passes the range checks first, then finishes at once with no block;
    // FinalAck waits for FP_FinishedAck.
    if (upload_.size == 0) {
        Reply(kFinished);
        finishing_ = Finishing::Upload;
        SetStep(Step::FinalAck);
        return;
    }
    AnnounceUploadBlock();
}

void UsbCodePhone::AnnounceUploadBlock() {
    const UsbCodeBlock plan = NextBlock();
    // A planned size wins; otherwise the block is the configured size, cut to what is left: size
    // 0x30000 with 0x20000 blocks gives 0x20000, then 0x10000.
    upload_.block = plan.size.value_or(std::min(settings_.uploadBlockSize, upload_.size - upload_.offset));
    // The third word reports the sum of the block sent before, shaped by the plan's word; before
    // any block it is 0.
    Reply(kImageOk, upload_.block, upload_.sent ? SumWord(plan.word, upload_.lastSum) : 0);
    SetStep(Step::UploadAck);
}

void UsbCodePhone::SendUploadBlock() {
    std::vector<uint8_t> bytes = FlashBytes(upload_.offset, upload_.block, upload_.spare);
    // The sum is taken before the fault flip, so the reported sum is that of the flash and differs
    // from the bytes sent.
    upload_.lastSum = FlashLoaderSum(bytes.data(), bytes.size());
    // The flip offset counts stream bytes; the second test keeps the index in this block: offset
    // 0x20005 with this block at 0x20000 flips bytes[5].
    if (faults_.flipUploadByte && *faults_.flipUploadByte >= upload_.offset &&
        *faults_.flipUploadByte - upload_.offset < bytes.size())
        bytes[*faults_.flipUploadByte - upload_.offset] ^= 0xFF;
    Send(bytes.data(), bytes.size());
    upload_.sent = true;
    // The offset moves by at most what is left, so a planned block larger than the rest still ends
    // with offset equal to size.
    upload_.offset += std::min(upload_.block, upload_.size - upload_.offset);
    uploads_.back().blocks.push_back(upload_.block);
    if (upload_.offset < upload_.size) {
        AnnounceUploadBlock();
        return;
    }
    // After the last block the finished reply carries the last block's sum, shaped by
    // finishedWord.
    Reply(kFinished, SumWord(faults_.finishedWord, upload_.lastSum));
    finishing_ = Finishing::Upload;
    SetStep(Step::FinalAck);
}

// The read-back stream from its offset on: flash bytes, or pages each
// followed by their spare area (which reads erased).
std::vector<uint8_t> UsbCodePhone::FlashBytes(uint64_t streamOffset, uint32_t length, bool spare) const {
    // Without spare the stream is the flash itself from the read-back address.
    if (!spare)
        return memory_.Read(upload_.address + streamOffset, length);
    const uint64_t page = settings_.geometry.pageSize;
    const uint64_t unit = page + settings_.geometry.spareBytesPerPage;
    std::vector<uint8_t> bytes(length, FlashLoaderMemory::kErased);
    for (uint64_t at = 0; at < length;) {
        const uint64_t position = streamOffset + at;
        const uint64_t within = position % unit;
        // A run stops at the end of a page's data or of its spare area: with 2048+64 units,
        // position 2100 is in spare, a 12-byte run left as kErased.
        const uint64_t run = std::min<uint64_t>(within < page ? page - within : unit - within, length - at);
        if (within < page)
            memory_.Read(upload_.address + position / unit * page + within, bytes.data() + at, run);
        at += run;
    }
    return bytes;
}

void UsbCodePhone::Erase(const FlashLoaderFrame &frame) {
    const uint32_t start = frame.params[0];
    const uint32_t end = frame.params[1];
    // The pair 0xFFFFFFFF, 0 asks for the whole flash, outside the start-below-end rule.
    const bool whole = start == kWholeFlashStart && end == kWholeFlashEnd;
    // Only the start must lie inside the flash; an end past it is clamped below.
    if (!whole && (start >= end || start >= settings_.FlashSize())) {
        Violation("erase of no part of the flash: " + frame.Describe());
        return;
    }
    erases_.push_back({start, end, whole});
    if (whole)
        memory_.EraseAll();
    else
        memory_.Erase(start, std::min<uint64_t>(end, settings_.FlashSize()) - 1);
    ReplySized(kStatus, kStatusLength, {});
}

void UsbCodePhone::StartLoop(uint32_t size, uint32_t count) {
    loop_ = {size, count, {}};
    // A count of 0 runs no rounds and goes back to waiting for a request.
    SetStep(count == 0 ? Step::Request : Step::LoopAck);
}

// One round: the host's bytes come back unchanged once the round is whole.
size_t UsbCodePhone::TakeRound(const uint8_t *data, size_t size) {
    // Only the bytes that complete the current round are taken; the return tells the caller how
    // many were used: with 0x300 of 0x400 gathered, 0x200 arriving takes 0x100.
    const size_t take = std::min<size_t>(size, loop_.size - loop_.round.size());
    loop_.round.insert(loop_.round.end(), data, data + take);
    if (loop_.round.size() == loop_.size) {
        Send(loop_.round.data(), loop_.round.size());
        loop_.round.clear();
        ++loopbacks_.back().roundsEchoed;
        if (--loop_.left == 0)
            SetStep(Step::Request);
    }
    return take;
}

void UsbCodePhone::FlashInfo() {
    ++flashInfoRequests_;
    // The reply length is the information plus the code, header and trailer bytes.
    ReplySized(kStatus, settings_.flashInfo.size() + kDataReplyExtra, settings_.flashInfo);
}

void UsbCodePhone::ImeiUpload(const FlashLoaderFrame &frame) {
    const uint32_t size = frame.params[0];
    // The second parameter must be 0; any other size or value is a violation, not a refusal.
    if ((size != kImeiSingle && size != kImeiDouble) || frame.params[1] != 0) {
        Violation("IMEI request for neither one SIM nor two: " + frame.Describe());
        return;
    }
    // Unlike a read-back, a malformed IMEI request is reported even while a refusal is armed.
    if (TakeRefusal())
        return;
    std::vector<uint8_t> body(imei_);
    // The stored IMEI is padded with zeros or cut to the asked size: 15 stored bytes asked as 30
    // get 15 zero bytes.
    body.resize(size, 0);
    ReplySized(kFinished, size + kDataReplyExtra, body);
    // Other: the coming FP_FinishedAck completes no transfer or read-back record.
    finishing_ = Finishing::Other;
    SetStep(Step::FinalAck);
}

void UsbCodePhone::ImeiDownload(const FlashLoaderFrame &frame) {
    imeiLength_ = frame.params[0];
    imeiSum_ = frame.params[1];
    // The sum is one byte wide because the received data is checked with an 8-bit sum.
    if (imeiLength_ < kImeiSingle || imeiLength_ > kLongestImeiFile || imeiSum_ > 0xFF) {
        Violation("IMEI data announced with a length or sum no phone takes: " + frame.Describe());
        return;
    }
    if (TakeRefusal())
        return;
    // Clearing drops any partial data of an earlier IMEI download.
    imeiIncoming_.clear();
    Reply(kImageOk);
    SetStep(Step::ImeiData);
}

size_t UsbCodePhone::TakeImei(const uint8_t *data, size_t size) {
    // Takes only what completes the announced length and returns the count used.
    const size_t take = std::min<size_t>(size, imeiLength_ - imeiIncoming_.size());
    imeiIncoming_.insert(imeiIncoming_.end(), data, data + take);
    if (imeiIncoming_.size() == imeiLength_) {
        const uint8_t sum = FlashLoaderSum(imeiIncoming_.data(), imeiIncoming_.size());
        // A wrong sum leaves imei_ unchanged and sends no reply.
        if (sum != imeiSum_) {
            char text[64];
            std::snprintf(text, sizeof text, "IMEI data sum 0x%02X, announced 0x%02X", sum, imeiSum_);
            Violation(text);
            return take;
        }
        imei_ = imeiIncoming_;
        Reply(kFinished, sum);
        finishing_ = Finishing::Other;
        SetStep(Step::FinalAck);
    }
    return take;
}

void UsbCodePhone::Reset() {
    ++resets_;
    hangUp_ = true;
    // The hang-up waits resetDelayMs, 5 ms unless set otherwise.
    hangUpDelay_ = settings_.resetDelayMs;
    SetStep(Step::Gone);
}

} // namespace vrdn::phonesim
