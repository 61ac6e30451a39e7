// Replies as the phone sends them, through the armed faults: stray replies
// first, then silence or a hang-up once their count is reached.

#include "phonesim/UsbCodeCodes.h"
#include "phonesim/UsbCodePhone.h"
#include "vrdn/formats/FlashLoaderFrame.h"

namespace vrdn::phonesim {

namespace {
// Bits above the low 8 that a HighNoise word carries.
constexpr uint32_t kHighNoise = 0xA5C300;
} // namespace

// The reply is encoded with three words, the third being 0. Its full encoded size becomes the
// length, and everything from the words offset on becomes the body for ReplySized.
void UsbCodePhone::Reply(uint8_t code, uint32_t w1, uint32_t w2) {
    const auto bytes = formats::FlashLoaderReply{code, {w1, w2, 0}}.Encode();
    const size_t words = formats::FlashLoaderReply::kWordsOffset;
    ReplySized(code, bytes.size(), {bytes.begin() + words, bytes.end()});
}

// body: the bytes from offset 4 on; the reply is length bytes, zero-filled.
void UsbCodePhone::ReplySized(uint8_t code, size_t length, const std::vector<uint8_t> &body) {
    // Builds a zero-filled reply of length bytes, with the code in byte 0 and the body from the
    // words offset on, cut at length.
    const auto compose = [length](uint8_t first, const std::vector<uint8_t> &rest) {
        std::vector<uint8_t> reply(length, 0);
        reply[0] = first;
        const size_t from = formats::FlashLoaderReply::kWordsOffset;
        for (size_t at = 0; at < rest.size() && from + at < length; ++at)
            reply[from + at] = rest[at];
        return reply;
    };
    // noise is keyed by the number of replies sent since SetFaults. Before that reply goes out,
    // one bare reply per listed code is sent.
    if (auto stray = faults_.noise.find(repliesSent_); stray != faults_.noise.end()) {
        for (uint8_t other : stray->second) {
            const std::vector<uint8_t> extra = compose(other, {});
            Send(extra.data(), extra.size());
        }
    }
    // With a count of 2, replies 0 and 1 are sent and every later one is swallowed, since only
    // SetFaults clears silent_.
    if (faults_.silentAfterReplies && repliesSent_ >= *faults_.silentAfterReplies)
        silent_ = true;
    const std::vector<uint8_t> reply = compose(code, body);
    Send(reply.data(), reply.size());
    ++repliesSent_;
    // The callback receives the new count and runs while mutex_ is held, because Reply is reached
    // from Feed.
    if (faults_.onReply)
        faults_.onReply(repliesSent_);
    // The hang-up takes effect after this reply: Feed stops, and OnBytes drops the line.
    if (faults_.hangUpAfterReplies && repliesSent_ >= *faults_.hangUpAfterReplies)
        hangUp_ = true;
}

void UsbCodePhone::Send(const uint8_t *data, size_t size) {
    // Bytes are dropped while silent, or when no buffer is set outside a Feed.
    if (!silent_ && out_)
        out_->insert(out_->end(), data, data + size);
}

bool UsbCodePhone::TakeRefusal() {
    // A refusal is one-shot, so the next start is answered with its code alone.
    if (!faults_.refusal)
        return false;
    const uint8_t code = *faults_.refusal;
    faults_.refusal.reset();
    Reply(code);
    return true;
}

UsbCodeBlock UsbCodePhone::NextBlock() {
    // Planned blocks are used in order. After them, each block takes its normal size with
    // laterWords.
    if (blockPlan_ < faults_.blocks.size())
        return faults_.blocks[blockPlan_++];
    return {std::nullopt, faults_.laterWords};
}

// WrongLow flips bits in the low byte, so sum 0x12 gives 0x48. HighNoise sets bits above the low
// byte, giving 0xA5C312.
uint32_t UsbCodePhone::SumWord(UsbCodeSumWord word, uint8_t sum) {
    switch (word) {
    case UsbCodeSumWord::WrongLow:
        return static_cast<uint8_t>(sum ^ 0x5A);
    case UsbCodeSumWord::HighNoise:
        return kHighNoise | sum;
    case UsbCodeSumWord::Correct:
        break;
    }
    return sum;
}

} // namespace vrdn::phonesim
