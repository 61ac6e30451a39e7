// The named fault scenarios: what a phone of the USB code set does wrong, as
// data for the phone program's --scenario and for the host's tests.

#include "phonesim/UsbCodeCodes.h"
#include "phonesim/UsbCodeScript.h"

namespace vrdn::phonesim {

using namespace usbcode;

namespace {
// Faults whose only entry is a refusal code for the next request.
UsbCodeFaults Refusing(uint8_t code) {
    UsbCodeFaults faults;
    faults.refusal = code;
    return faults;
}

// Stray replies with these codes, sent before reply number reply, counted from arming.
UsbCodeFaults StrayBefore(unsigned reply, std::vector<uint8_t> codes) {
    UsbCodeFaults faults;
    faults.noise[reply] = std::move(codes);
    return faults;
}

// Planned block sizes in order; blocks past the plan use the settings.
UsbCodeFaults Blocks(std::vector<UsbCodeBlock> blocks) {
    UsbCodeFaults faults;
    faults.blocks = std::move(blocks);
    return faults;
}

UsbCodeFaults SumWords(UsbCodeSumWord word) {
    UsbCodeFaults faults;
    // The one planned entry, of the phone's own size, keeps the first block's word correct; every
    // later block and the final FP_Finished use the given word.
    faults.blocks = {{std::nullopt, UsbCodeSumWord::Correct}};
    faults.laterWords = word;
    faults.finishedWord = word;
    return faults;
}
} // namespace

const std::vector<UsbCodeScenario> &UsbCodeScenarios() {
    // Built once on first use; each entry's faults is a function, so every lookup gets fresh
    // faults.
    static const std::vector<UsbCodeScenario> scenarios = {
        {"wrong-sum", "every sum after the first block is wrong in its low 8 bits",
         [] { return SumWords(UsbCodeSumWord::WrongLow); }},
        {"high-sum-bits", "every sum word carries bits above its low 8",
         [] { return SumWords(UsbCodeSumWord::HighNoise); }},
        {"addr-wrong", "the next request is refused with FP_AddrWrong", [] { return Refusing(kAddrWrong); }},
        {"too-large", "the next request is refused with FP_ImageTooLarge",
         [] { return Refusing(kImageTooLarge); }},
        {"failed", "an FP_Failed reply before the first answer", [] { return StrayBefore(0, {kFailed}); }},
        {"resend", "an FP_Resend reply before the second answer", [] { return StrayBefore(1, {kResend}); }},
        {"skipped-codes", "replies of codes the host skips before the first two answers",
         [] {
             // Four stray codes go before the first reply, two more before the second.
             UsbCodeFaults faults = StrayBefore(0, {kSectorOk, 0x00, 0x40, 0x33});
             faults.noise[1] = {kResend, 0xFF};
             return faults;
         }},
        {"silent", "the phone never answers",
         [] {
             UsbCodeFaults faults;
             // Zero replies allowed: the phone answers nothing from arming on.
             faults.silentAfterReplies = 0;
             return faults;
         }},
        {"early-close", "the phone hangs up after its first answer",
         [] {
             UsbCodeFaults faults;
             // The hang-up follows the first reply.
             faults.hangUpAfterReplies = 1;
             return faults;
         }},
        {"block-zero", "the phone asks for a block of 0 bytes", [] { return Blocks({{0u}}); }},
        {"block-too-large", "the phone asks for a block of 0x84001 bytes",
         [] { return Blocks({{kLargestBlock + 1}}); }},
        {"block-growing", "blocks of 0x1000, 0x2000 and 0x8000 bytes, then the phone's own size",
         [] {
             // After these three planned sizes the phone uses its own setting.
             return Blocks({{0x1000u}, {0x2000u}, {0x8000u}});
         }},
        {"test-request", "FP_StartReq is answered with the test request: 0x400 bytes, two rounds",
         [] {
             UsbCodeFaults faults;
             // Transfer size 0x400 and loop count 2, sent as the test request's two words.
             faults.testRequest = {0x400, 2};
             return faults;
         }},
        {"wrong-echo", "the next mode byte is echoed as 0x00",
         [] {
             UsbCodeFaults faults;
             faults.wrongEcho = 0x00;
             return faults;
         }},
    };
    return scenarios;
}

// Exact name match over the table; an unknown name gives nullopt, on which main lists the
// scenarios.
std::optional<UsbCodeFaults> UsbCodeScenarioFaults(const std::string &name) {
    for (const UsbCodeScenario &scenario : UsbCodeScenarios())
        if (name == scenario.name)
            return scenario.faults();
    return std::nullopt;
}

} // namespace vrdn::phonesim
