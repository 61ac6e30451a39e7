/*
 * Plays version 2 of the boot-ROM download, where every word is a little-endian 32-bit value. Each
 * image is a command word with 0x5A in its mark bits plus flags, then an address and size header
 * answered with headerReply, then the image bytes. Unless kNoChecksum is set, a 32-bit byte sum
 * follows. A good image is stored and answered with imageReply, then pendingReply unless
 * kLastImage is set. OnBytes appends each byte to collected_, and state_ decides when a unit is
 * complete.
 */
#include "phonesim/BootRomV2Phone.h"

#include "BootRomText.h"
#include "vrdn/formats/ByteOrder.h"

namespace vrdn::phonesim {

namespace {

constexpr size_t kWordSize = 4;
constexpr size_t kHeaderSize = 8;

} // namespace

BootRomV2Phone::BootRomV2Phone() : BootRomV2Phone(Behaviour{}) {}

BootRomV2Phone::BootRomV2Phone(Behaviour behaviour, std::shared_ptr<BootRomMemory> memory)
    : behaviour_(behaviour), memory_(memory ? std::move(memory) : std::make_shared<BootRomMemory>()) {}

// Nothing in this file clears silent_, so once set it mutes every later word.
void BootRomV2Phone::SendWord(Link &link, uint32_t word) {
    if (silent_) {
        return;
    }
    uint8_t bytes[kWordSize];
    formats::StoreLe32(bytes, word);
    link.Send(bytes, sizeof bytes);
}

void BootRomV2Phone::OnBytes(const uint8_t *data, size_t size, Link &link) {
    for (size_t i = 0; i < size; ++i) {
        collected_.push_back(data[i]);
        switch (state_) {
        case State::Command:
            if (collected_.size() == kWordSize) {
                const uint32_t command = formats::LoadLe32(collected_.data());
                collected_.clear();
                OnCommand(command, link);
            }
            break;
        case State::Header:
            if (collected_.size() == kHeaderSize) {
                address_ = formats::LoadLe32(collected_.data());
                size_ = formats::LoadLe32(collected_.data() + 4);
                collected_.clear();
                link.Record().Note(BootRomText("boot ROM v2: address 0x%08x size 0x%08x", address_, size_));
                // Unlike version 1, an oversized image is only recorded and is still taken.
                if (size_ > kMaxImageSize) {
                    link.Record().Violation(BootRomText("boot ROM v2: image of 0x%08x bytes is beyond 0x%08x",
                                                        size_, kMaxImageSize));
                }
                // silentAfterHeader counts images already done. With 0, even the first header
                // reply goes unsent.
                if (behaviour_.silentAfterHeader >= 0 &&
                    static_cast<unsigned>(behaviour_.silentAfterHeader) == imagesDone_.load()) {
                    silent_ = true;
                }
                SendWord(link, behaviour_.headerReply);
                image_.clear();
                state_ = State::Image;
                // A size-0 image has no bytes to wait for. Without a checksum it finishes at once;
                // otherwise the sum word must be 0.
                if (size_ == 0) {
                    state_ = (flags_ & kNoChecksum) ? State::Command : State::Sum;
                    if (state_ == State::Command) {
                        OnImageComplete(link, true);
                    }
                }
            }
            break;
        case State::Image:
            // Each image byte moves to image_ straight away, so collected_ only gathers bytes in
            // the word states.
            image_.push_back(collected_.back());
            collected_.clear();
            if (image_.size() == size_) {
                if (flags_ & kNoChecksum) {
                    OnImageComplete(link, true);
                } else {
                    state_ = State::Sum;
                }
            }
            break;
        case State::Sum:
            if (collected_.size() == kWordSize) {
                // The sum is all image bytes added in 32 bits, wrapping mod 2^32. For example, {1,
                // 2, 3} gives 6.
                uint32_t sum = 0;
                for (uint8_t byte : image_) {
                    sum += byte;
                }
                const uint32_t received = formats::LoadLe32(collected_.data());
                collected_.clear();
                if (received != sum) {
                    link.Record().Violation(
                        BootRomText("boot ROM v2: image sum 0x%08x, expected 0x%08x", received, sum));
                }
                OnImageComplete(link, received == sum);
            }
            break;
        }
    }
}

void BootRomV2Phone::OnCommand(uint32_t command, Link &link) {
    // A bad mark leaves state_ in Command, so the next four bytes are read as a fresh command
    // word.
    if ((command & kMarkMask) != kCommandMark) {
        link.Record().Violation(
            BootRomText("boot ROM v2: command word 0x%08x lacks 0x5A in its top byte", command));
        return;
    }
    flags_ = command & ~kMarkMask;
    // Unknown flags are recorded but kept in flags_.
    if ((flags_ & ~kKnownFlags) != 0) {
        link.Record().Violation(BootRomText("boot ROM v2: command word 0x%08x has unknown flags", command));
    }
    link.Record().Note(BootRomText("boot ROM v2: command 0x%08x", command));
    state_ = State::Header;
}

void BootRomV2Phone::OnImageComplete(Link &link, bool sumMatches) {
    // With a bad sum the phone returns to Command without storing or answering.
    state_ = State::Command;
    if (!sumMatches) {
        return; // a phone that got a broken image does not start it
    }
    memory_->Store(address_, image_);
    ++imagesDone_;
    link.Record().Note(BootRomText("boot ROM v2: image at 0x%08x, %u bytes", address_, size_));
    // Everything is recorded before the answer, so a host that has its answer sees it.
    const bool last = (flags_ & kLastImage) != 0;
    if (last) {
        listComplete_ = true;
        link.Record().Note("boot ROM v2: list complete");
    }
    SendWord(link, behaviour_.imageReply);
    if (!last) {
        SendWord(link, behaviour_.pendingReply);
    }
}

} // namespace vrdn::phonesim
