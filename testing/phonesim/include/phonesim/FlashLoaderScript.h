#pragma once
// How a simulated flash loader behaves: its normal settings and the faults a
// test arms for the exchanges that follow.

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <vector>

namespace vrdn::phonesim {

// What the phone puts into the word that reports its checksum of the
// previous sector (word 2 of FP_ImageOK, word 1 of FP_Finished).
enum class SumWord { Correct, Wrong, SkipMarker };

// One request for data of an image or record download.
struct FlashLoaderSector {
    std::optional<uint32_t> size; // empty: the phone's own choice
    SumWord word = SumWord::Correct;
};

struct FlashLoaderSettings {
    static constexpr uint32_t kLargestSector = 0x84000;

    uint32_t sectorSize = kLargestSector;
    // Record downloads: bytes asked per FP_ImageOK (the last batch asks only
    // for the records left).
    uint32_t recordTransferSize = 0x10000;
    // Read-back: bytes per FP_ImageOK block; 0 sends each request in one block.
    uint32_t uploadBlockSize = 0;
    // Every image download starts with the skip-checksum marker.
    bool skipChecksums = false;
    // The memory-size answer; empty reports the flash size.
    std::optional<uint64_t> reportedMemorySize;
    // Word 1 of the answer to the RPMB key command.
    uint32_t rpmbWord = 0;
    // The phone leaves this long after a reset request.
    uint32_t resetDelayMs = 5;
};

struct FlashLoaderFaults {
    // Image and record downloads: one entry per FP_ImageOK, in turn; when they
    // are used up the settings decide.
    std::vector<FlashLoaderSector> sectors;
    SumWord finishedWord = SumWord::Correct;
    // Reply codes sent, each as a whole reply of the running exchange's
    // length, before reply n (0 = the first reply after arming).
    std::map<unsigned, std::vector<uint8_t>> noise;
    // The next request is answered with this code instead.
    std::optional<uint8_t> refusal;
    // After this many replies the phone answers nothing more.
    std::optional<unsigned> silentAfterReplies;
    // After this many replies, or frames received, the phone hangs up.
    std::optional<unsigned> hangUpAfterReplies;
    std::optional<unsigned> hangUpAfterFrames;
    // Read-back: the first block is announced one byte larger than the bytes
    // left; the phone finishes after the first block.
    bool oversizedUploadBlock = false;
    bool shortUpload = false;
    // Word 2 of every read-back FP_ImageOK after the first.
    uint32_t uploadWord2 = 0;
    // Called with the count so far after each reply queued and each frame
    // taken (under the phone's lock): a test can make the transport fail
    // exactly there.
    std::function<void(unsigned replies)> onReply;
    std::function<void(unsigned frames)> onFrame;
};

} // namespace vrdn::phonesim
