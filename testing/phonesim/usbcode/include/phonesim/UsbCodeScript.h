#pragma once
// How a simulated phone of the USB code set behaves: its geometry and normal
// settings, and the faults a test (or a named scenario) arms.

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "flashimage/Geometry.h"

namespace vrdn::phonesim {

// What the phone puts into a word that reports its sum of the previous block.
enum class UsbCodeSumWord {
    Correct,
    WrongLow,  // the low 8 bits differ: a host must refuse it
    HighNoise, // only bits above the low 8 differ: a host must accept it
};

// One block the phone asks for (download) or announces (read-back).
struct UsbCodeBlock {
    std::optional<uint32_t> size; // empty: the phone's own choice
    UsbCodeSumWord word = UsbCodeSumWord::Correct;
};

struct UsbCodeSettings {
    flashimage::FlashGeometry geometry = flashimage::GeometryOf(flashimage::Geometry::LargePage);
    uint32_t blockCount = 2048;
    // Plain downloads: bytes asked per FP_ImageOK.
    uint32_t sectorSize = 0x84000;
    // Record downloads: bytes asked per FP_ImageOK, rounded down to whole
    // records (at least one, never more than are left).
    uint32_t recordTransferSize = 0x10000;
    // Read-back: bytes per block.
    uint32_t uploadBlockSize = 0x20000;
    // Loop-back: the transfer size (0: the test file's length, at most
    // 64 KiB) and the loop count the phone asks for.
    uint32_t loopbackSize = 0;
    uint32_t loopCount = 3;
    // The flash device information the phone reports.
    std::vector<uint8_t> flashInfo = {0xEC, 0xDA, 0x10, 0x95, 0x44, 0x00, 0x08, 0x00,
                                      0x40, 0x00, 0x00, 0x00, 0x00, 0x08, 0x00, 0x00};
    // The phone leaves this long after a reset request.
    uint32_t resetDelayMs = 5;

    uint64_t FlashSize() const { return uint64_t{geometry.blockSize} * blockCount; }
};

struct UsbCodeFaults {
    // One entry per block asked or announced, in turn; when used up the
    // settings decide.
    std::vector<UsbCodeBlock> blocks;
    // The word of the blocks behind the plan.
    UsbCodeSumWord laterWords = UsbCodeSumWord::Correct;
    UsbCodeSumWord finishedWord = UsbCodeSumWord::Correct;
    // Replies with these codes, each as long as the reply they precede, sent
    // before reply n (0 = the first reply after arming).
    std::map<unsigned, std::vector<uint8_t>> noise;
    // The next request is answered with this code alone.
    std::optional<uint8_t> refusal;
    // The next FP_StartReq is answered with the test request 0x32 (transfer
    // size, loop count) instead of FP_ImageOK.
    std::optional<std::pair<uint32_t, uint32_t>> testRequest;
    // The read-back byte at this offset of the stream goes out with its bits
    // inverted, while every sum the phone reports is that of the flash.
    std::optional<uint32_t> flipUploadByte;
    // The echo of the next mode byte.
    std::optional<uint8_t> wrongEcho;
    // After this many replies the phone answers nothing more.
    std::optional<unsigned> silentAfterReplies;
    // After this many replies, or frames received, the phone hangs up.
    std::optional<unsigned> hangUpAfterReplies;
    std::optional<unsigned> hangUpAfterFrames;
    // Called (under the phone's lock) with the count so far after each reply.
    std::function<void(unsigned replies)> onReply;
};

// The named fault scenarios of the phone program and the host's tests.
struct UsbCodeScenario {
    const char *name;
    const char *what;
    std::function<UsbCodeFaults()> faults;
};
const std::vector<UsbCodeScenario> &UsbCodeScenarios();
std::optional<UsbCodeFaults> UsbCodeScenarioFaults(const std::string &name);

} // namespace vrdn::phonesim
