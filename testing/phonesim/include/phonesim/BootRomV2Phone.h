#pragma once
// The boot ROM's side of the version-2 download (little-endian words): a
// command word with 0x5A in its top byte (bit 1: last image, bit 0: no
// checksum), address and size, one reply word, the image and its 32-bit sum,
// then two words after every image but the last and one after the last.

#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

#include "phonesim/BootRomMemory.h"
#include "phonesim/PhoneSide.h"

namespace vrdn::phonesim {

class BootRomV2Phone : public PhoneSide {
public:
    static constexpr uint32_t kCommandMark = 0x5A000000;
    static constexpr uint32_t kMarkMask = 0xFF000000;
    static constexpr uint32_t kNoChecksum = 0x1;
    static constexpr uint32_t kLastImage = 0x2;
    static constexpr uint32_t kKnownFlags = kNoChecksum | kLastImage;
    static constexpr uint32_t kMaxImageSize = 0x84000;

    struct Behaviour {
        uint32_t headerReply = 0;  // the word after address and size
        uint32_t imageReply = 0;   // the words after an image
        uint32_t pendingReply = 0; // the second word after an image that is not the last
        // Stay silent after the header of this image (from 0); -1: off.
        int silentAfterHeader = -1;
    };

    BootRomV2Phone();
    explicit BootRomV2Phone(Behaviour behaviour, std::shared_ptr<BootRomMemory> memory = nullptr);

    void OnBytes(const uint8_t *data, size_t size, Link &link) override;

    const std::shared_ptr<BootRomMemory> &Memory() const { return memory_; }
    unsigned ImagesDone() const { return imagesDone_.load(); }
    // Whether the image marked last has been received.
    bool ListComplete() const { return listComplete_.load(); }

private:
    enum class State { Command, Header, Image, Sum };

    void OnCommand(uint32_t command, Link &link);
    void OnImageComplete(Link &link, bool sumMatches);
    void SendWord(Link &link, uint32_t word);

    Behaviour behaviour_;
    std::shared_ptr<BootRomMemory> memory_;
    State state_ = State::Command;
    std::vector<uint8_t> collected_;
    uint32_t flags_ = 0;
    uint32_t address_ = 0;
    uint32_t size_ = 0;
    std::vector<uint8_t> image_;
    std::atomic<unsigned> imagesDone_{0};
    std::atomic<bool> listComplete_{false};
    bool silent_ = false;
};

} // namespace vrdn::phonesim
