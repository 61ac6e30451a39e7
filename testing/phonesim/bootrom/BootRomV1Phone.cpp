/*
 * Plays the phone's side of version 1 of the boot-ROM download as a state machine fed one byte at
 * a time through OnByte, which dispatches on state_. A wake-up leads to a big-endian address and
 * size header. Then come rounds of block request, announced sector size, sector bytes with an
 * 8-bit sum, and acknowledgement, until the finished image goes into the shared BootRomMemory. The
 * Behaviour fields inject not-ready answers, refusals, resends and oversized announcements.
 * collected_ is the one input buffer shared by every state and is cleared at each change.
 */
#include "phonesim/BootRomV1Phone.h"

#include "BootRomText.h"
#include "vrdn/formats/ByteOrder.h"

#include <algorithm>

namespace vrdn::phonesim {

namespace {

// The header is two 32-bit words: the address, then the size.
constexpr size_t kHeaderSize = 8;

} // namespace

BootRomV1Phone::BootRomV1Phone() : BootRomV1Phone(Behaviour{}) {}

// A null memory is replaced by a private BootRomMemory, so memory_ is never null. A modem phone
// starts in modem mode even when a driver size is set. With neither, state_ keeps its initial
// state, which the tests drive as the wake-up.
BootRomV1Phone::BootRomV1Phone(Behaviour behaviour, std::shared_ptr<BootRomMemory> memory)
    : behaviour_(std::move(behaviour)),
      memory_(memory ? std::move(memory) : std::make_shared<BootRomMemory>()) {
    if (behaviour_.modem) {
        state_ = State::Modem;
    } else if (behaviour_.driverSize > 0) {
        state_ = State::Driver;
    }
}

// Bytes go one at a time, so a state change partway through a chunk applies to the rest of it. For
// example, three wake-ups in one chunk get three separate answers.
void BootRomV1Phone::OnBytes(const uint8_t *data, size_t size, Link &link) {
    for (size_t i = 0; i < size; ++i) {
        OnByte(data[i], link);
    }
}

void BootRomV1Phone::Reply(Link &link, uint8_t byte) { link.Send(&byte, 1); }

// Every state returns after its own work, so a byte is never handled twice.
void BootRomV1Phone::OnByte(uint8_t byte, Link &link) {
    switch (state_) {
    case State::WakeUp:
        // Idle bytes are tried before the wake-up check: the speed change, mode byte, wait byte
        // and read-back starts. A plain wake-up makes OnIdleByte return false and is checked here.
        if (OnIdleByte(byte, link)) {
            return;
        }
        if (byte != kStartReq) {
            link.Record().Violation(BootRomText("boot ROM v1: expected the wake-up 0x5A, got 0x%02x", byte));
            return;
        }
        // wakeUps_ is never reset here and grows on every wake-up, so only the first
        // notReadyAnswers wake-ups of the phone's life get notReadyByte. With 2, the third wake-up
        // is the first one taken.
        if (wakeUps_ < behaviour_.notReadyAnswers) {
            ++wakeUps_;
            Reply(link, behaviour_.notReadyByte);
            return;
        }
        ++wakeUps_;
        collected_.clear();
        // Cleared so that the next download's mode byte is checked again.
        modeEchoed_ = false;
        state_ = State::Header;
        // With quietStart the phone moves to Header without answering, and the host's header bytes
        // are still taken.
        if (!behaviour_.quietStart) {
            Reply(link, kStartOk);
        }
        return;
    case State::Header:
        collected_.push_back(byte);
        if (collected_.size() == kHeaderSize) {
            OnHeaderComplete(link);
        }
        return;
    case State::BlockRequest:
        if (byte != kRequestBlockSize) {
            link.Record().Violation(
                BootRomText("boot ROM v1: expected the block request 0x2D, got 0x%02x", byte));
            return;
        }
        // Covers a size-0 image too: its header leads here with image_ and size_ both 0, so the
        // first request finishes an empty image.
        if (finishPending_ || image_.size() == size_) {
            finishPending_ = false;
            FinishImage(link);
            return;
        }
        AskForSector(link);
        return;
    case State::Sector:
        collected_.push_back(byte);
        // One extra byte for the host's sum after the sectorSize_ data bytes.
        if (collected_.size() == size_t{sectorSize_} + 1) {
            OnSectorComplete(link);
        }
        return;
    case State::SpeedCode:
        OnSpeedCode(byte, link);
        return;
    case State::Driver:
        OnDriverByte(byte, link);
        return;
    case State::UploadHeader:
        collected_.push_back(byte);
        if (collected_.size() == kHeaderSize) {
            OnUploadHeaderComplete(link);
        }
        return;
    case State::UploadRequest:
        if (byte != kRequestBlockSize) {
            link.Record().Violation(
                BootRomText("boot ROM v1: expected the read-back block request 0x2D, got 0x%02x", byte));
            return;
        }
        SendUploadBlock(link);
        return;
    case State::Modem:
        OnModemByte(byte, link);
        return;
    }
}

// The checks run in order: the size limit, then the configured address answer, then resendFirst.
// Each failure sends the phone back to WakeUp, so the host must start again. The per-image
// counters are reset only once all checks pass.
void BootRomV1Phone::OnHeaderComplete(Link &link) {
    address_ = formats::LoadBe32(collected_.data());
    size_ = formats::LoadBe32(collected_.data() + 4);
    collected_.clear();
    link.Record().Note(BootRomText("boot ROM v1: address 0x%08x size 0x%08x", address_, size_));
    // Refused before any sector is asked for, whatever addressAnswer is set to.
    if (size_ > behaviour_.largestImage) {
        link.Record().Violation(BootRomText("boot ROM v1: image of 0x%08x bytes is beyond the phone's 0x%08x",
                                            size_, behaviour_.largestImage));
        state_ = State::WakeUp;
        Reply(link, kImageTooLarge);
        return;
    }
    if (behaviour_.addressAnswer != kImageOk) {
        state_ = State::WakeUp;
        Reply(link, behaviour_.addressAnswer);
        return;
    }
    if (behaviour_.resendFirst) {
        state_ = State::WakeUp;
        Reply(link, kResend);
        return;
    }
    image_.clear();
    sectorIndex_ = 0;
    scheduleIndex_ = 0;
    refused_ = false;
    finishPending_ = false;
    state_ = State::BlockRequest;
    Reply(link, kImageOk);
}

// The size comes from the schedule first, then the default, and is clamped to [1, bytes left].
// Example: schedule {3, 5}, default 4 and an image of 13 bytes gives sectors of 3, 5, 4 and then
// 1.
void BootRomV1Phone::AskForSector(Link &link) {
    uint32_t wanted = behaviour_.defaultSectorSize;
    if (scheduleIndex_ < behaviour_.sectorSizes.size()) {
        wanted = behaviour_.sectorSizes[scheduleIndex_++];
    }
    const uint32_t left = size_ - static_cast<uint32_t>(image_.size());
    sectorSize_ = std::max<uint32_t>(1, std::min(wanted, left));
    uint32_t announced = sectorSize_;
    // Only the announced number changes; sectorSize_ is still computed but unused, because the
    // state returns to WakeUp.
    if (sectorIndex_ == 0 && behaviour_.announcedFirstSector != 0) {
        announced = behaviour_.announcedFirstSector;
        state_ = State::WakeUp; // the host cannot take it and gives up
    } else {
        state_ = State::Sector;
    }
    collected_.clear();
    // The answer is kReturnBlockSize followed by the size as a big-endian 32-bit word.
    uint8_t answer[5] = {kReturnBlockSize};
    formats::StoreBe32(answer + 1, announced);
    link.Send(answer, sizeof answer);
}

// The sum is the data bytes added mod 256, and collected_.back() is the host's sum. Example: 'a',
// 'b', 'c' add to 0x126, so the sum is 0x26. On a mismatch, state_ stays Sector and sectorIndex_
// stays the same, so the resend takes the same slot.
void BootRomV1Phone::OnSectorComplete(Link &link) {
    uint8_t sum = 0;
    for (uint32_t i = 0; i < sectorSize_; ++i) {
        sum = static_cast<uint8_t>(sum + collected_[i]);
    }
    const uint8_t received = collected_.back();
    collected_.pop_back();
    if (sum != received) {
        link.Record().Violation(BootRomText("boot ROM v1: sector %u checksum 0x%02x, expected 0x%02x",
                                            static_cast<unsigned>(sectorIndex_), received, sum));
        collected_.clear();
        Reply(link, kResend);
        return;
    }
    // refusedSector_ holds a sector refused with kResend. The next sector with a good sum is
    // compared to it, and then the copy is dropped.
    if (!refusedSector_.empty()) {
        if (collected_ != refusedSector_) {
            link.Record().Violation(BootRomText("boot ROM v1: resent sector %u differs from the first",
                                                static_cast<unsigned>(sectorIndex_)));
        }
        refusedSector_.clear();
    }
    // Refuses at most once per image, because refused_ is reset at each header. A kResend refusal
    // stays in Sector and keeps a copy; any other refusal byte ends the image in WakeUp.
    if (behaviour_.refuseSector >= 0 && static_cast<size_t>(behaviour_.refuseSector) == sectorIndex_ &&
        !refused_) {
        refused_ = true;
        if (behaviour_.refuseByte == kResend) {
            refusedSector_ = collected_;
        } else {
            state_ = State::WakeUp;
        }
        collected_.clear();
        Reply(link, behaviour_.refuseByte);
        return;
    }
    image_.insert(image_.end(), collected_.begin(), collected_.end());
    collected_.clear();
    ++sectorIndex_;
    if (image_.size() < size_) {
        state_ = State::BlockRequest;
        Reply(link, kSectorOk);
        return;
    }
    // The last sector is acknowledged like any other, and the image finishes on the host's next
    // block request (see finishPending_ in OnByte).
    if (behaviour_.finishOnRequest) {
        finishPending_ = true;
        state_ = State::BlockRequest;
        Reply(link, kSectorOk);
        return;
    }
    FinishImage(link);
}

// Stores a copy of the image under its address, replacing any earlier image there, and returns to
// WakeUp for the next image on the same connection.
void BootRomV1Phone::FinishImage(Link &link) {
    memory_->Store(address_, image_);
    ++imagesDone_;
    link.Record().Note(BootRomText("boot ROM v1: image at 0x%08x, %u bytes", address_, size_));
    state_ = State::WakeUp;
    Reply(link, kFinished);
}

} // namespace vrdn::phonesim
