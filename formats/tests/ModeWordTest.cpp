/*
 * Pins down how a ModeWord splits a 32-bit value into fields and what it derives from them. It
 * derives the loader family from the protocol nibble, small read-back chunks from the device type,
 * and the job steps from the device type, nibble, port kind and an OTP-images flag. Compose and
 * WithOtp are checked as the two ways to build a new word. The static_asserts show that
 * construction, Compose, Value and DeviceType all work in constant expressions, so a wrong result
 * stops the build.
 */
#include "vrdn/formats/ModeWord.h"

#include <gtest/gtest.h>

namespace vrdn::formats {
namespace {

// A WinUSB phone of device type 2 in its boot ROM, OTP, slot state 5.
static_assert(ModeWord(0x02005334).DeviceType() == 2);
static_assert(ModeWord::Compose(5, 0x02000334).Value() == 0x02005334u);

// Fields are read from the low end: port kind in bits 0 to 3, OTP state in 4 to 7, event in 8 to
// 11, protocol nibble in 12 to 15 and device type in the top byte, so 0x02005334 reads 4, 3, 3, 5
// and 2.
struct FieldsCase {
    std::uint32_t word;
    std::uint32_t portKind, otpState, event, nibble, deviceType;
    // In these cases OtpBlank is true with OTP state 3 and false with states 2 and 0.
    bool otpBlank;
};

TEST(ModeWordTest, NamesEveryField) {
    const FieldsCase cases[] = {
        {0x02005334, 4, 3, 3, 5, 2, true},  // WinUSB phone of type 2 in its boot ROM, OTP, state 5
        {0x00006421, 1, 2, 4, 6, 0, false}, // COM port, program mode, not OTP, state 6
        {0x00FF0000, 0, 0, 0, 0, 0, false}, // bits 16 to 23 belong to no field
        {0xFF000000, 0, 0, 0, 0, 0xFF, false},
    };
    for (const FieldsCase &c : cases) {
        const ModeWord word(c.word);
        EXPECT_EQ(word.Value(), c.word);
        // The word is streamed in hex into each failure message, which tells the table rows apart.
        EXPECT_EQ(word.PortKind(), c.portKind) << std::hex << c.word;
        EXPECT_EQ(word.OtpState(), c.otpState) << std::hex << c.word;
        EXPECT_EQ(word.Event(), c.event) << std::hex << c.word;
        EXPECT_EQ(word.ProtocolNibble(), c.nibble) << std::hex << c.word;
        EXPECT_EQ(word.DeviceType(), c.deviceType) << std::hex << c.word;
        EXPECT_EQ(word.OtpBlank(), c.otpBlank) << std::hex << c.word;
    }
}

// Every base has zero in bits 12 to 15, so these cases show the state going in and the other bits
// kept: 6 with 0x04000334 gives 0x04006334, and a state of 0 leaves the base as it was.
TEST(ModeWordTest, ComposePutsTheSlotStateIntoBitsTwelveToFifteen) {
    EXPECT_EQ(ModeWord::Compose(1, 0x00000301).Value(), 0x00001301u);
    EXPECT_EQ(ModeWord::Compose(6, 0x04000334).Value(), 0x04006334u);
    EXPECT_EQ(ModeWord::Compose(0, 0x00000104).Value(), 0x00000104u);
    EXPECT_EQ(ModeWord::Compose(9, 0).Value(), 0x00009000u);
}

// true writes 3 into bits 4 to 7 and false writes 2, whatever was there before; the all-ones word
// shows every other bit kept, 0xFFFFFFFF becoming 0xFFFFFF2F.
TEST(ModeWordTest, WithOtpReplacesOnlyBitsFourToSeven) {
    EXPECT_EQ(ModeWord(0x01006304).WithOtp(true).Value(), 0x01006334u);
    EXPECT_EQ(ModeWord(0x01006334).WithOtp(false).Value(), 0x01006324u);
    EXPECT_EQ(ModeWord(0xFFFFFFFF).WithOtp(false).Value(), 0xFFFFFF2Fu);
    EXPECT_EQ(ModeWord(0).WithOtp(true).Value(), 0x30u);
}

TEST(ModeWordTest, TheProtocolNibbleChoosesTheLoaderFamily) {
    const LoaderFamily expected[16] = {
        LoaderFamily::None,    LoaderFamily::BootRom, LoaderFamily::None,        LoaderFamily::None,
        LoaderFamily::BootRom, LoaderFamily::BootRom, LoaderFamily::FlashLoader, LoaderFamily::Fastboot,
        LoaderFamily::None,    LoaderFamily::None,    LoaderFamily::None,        LoaderFamily::None,
        LoaderFamily::None,    LoaderFamily::None,    LoaderFamily::None,        LoaderFamily::None,
    };
    for (std::uint32_t nibble = 0; nibble < 16; ++nibble) {
        // << binds tighter than |, so the nibble lands in bits 12 to 15 of a fixed word of device
        // type 5; nibble 6 gives 0x05006331.
        EXPECT_EQ(ModeWord(nibble << 12 | 0x05000331).Family(), expected[nibble]) << nibble;
    }
}

// Only the top byte decides: 0x03FFFFFF, type 3 with every lower bit set, passes, while
// 0x04000000, type 4 with nothing else set, does not.
TEST(ModeWordTest, SmallReadBackChunksUpToDeviceTypeThree) {
    EXPECT_TRUE(ModeWord(0x00006304).SmallReadBackChunks());
    EXPECT_TRUE(ModeWord(0x03FFFFFF).SmallReadBackChunks());
    EXPECT_FALSE(ModeWord(0x04000000).SmallReadBackChunks());
    EXPECT_FALSE(ModeWord(0xFF006304).SmallReadBackChunks());
}

struct StepsCase {
    std::uint32_t word;
    bool otpImages;
    JobSteps steps;
};

// gtest calls this to name a parameter in its output; the bool prints as 1 or 0.
void PrintTo(const StepsCase &c, std::ostream *os) {
    *os << std::hex << "0x" << c.word << " otp " << c.otpImages;
}

class ModeWordStepsTest : public ::testing::TestWithParam<StepsCase> {};

TEST_P(ModeWordStepsTest, DecodesTheJobsSteps) {
    EXPECT_EQ(ModeWord(GetParam().word).Steps(GetParam().otpImages), GetParam().steps);
}

// {runs, bootRom, bootRomV2, loadOtpImages, preAbi}
constexpr JobSteps kNothing{true, false, false, false, false};
// Unlike kNothing, kSilent has runs false, so the job does not run at all.
constexpr JobSteps kSilent{false, false, false, false, false};
constexpr JobSteps kBootRom{true, true, false, false, false};
constexpr JobSteps kBootRomV2{true, false, true, false, false};
constexpr JobSteps kOtpImages{true, false, false, true, false};
constexpr JobSteps kPreAbi{true, false, false, false, true};

// For device type 0 with nibble 1, the OTP flag turns BootRom into OTP images only for port kinds
// 1 and 4; nibble 4 stays BootRom either way.
INSTANTIATE_TEST_SUITE_P(
    Words, ModeWordStepsTest,
    ::testing::Values(StepsCase{0x05001301, false, kSilent}, // device type 5 never runs
                      StepsCase{0x05006304, false, kSilent},
                      StepsCase{0x04001304, false, kBootRomV2}, // device type 4: boot ROM version 2
                      StepsCase{0x04001304, true, kBootRomV2}, StepsCase{0x04006304, false, kNothing},
                      StepsCase{0x04007304, false, kNothing}, StepsCase{0x04004304, false, kSilent},
                      StepsCase{0x04005304, false, kSilent},
                      StepsCase{0x00001301, false, kBootRom},  // nibble 1: preloader ...
                      StepsCase{0x00001331, true, kOtpImages}, // ... or OTP images from a COM port
                      StepsCase{0x02001334, true, kOtpImages}, // ... or a WinUSB one
                      StepsCase{0x00001302, true, kNothing},   // ... and nothing from another port kind
                      StepsCase{0x00004301, false, kBootRom}, StepsCase{0x00004301, true, kBootRom},
                      StepsCase{0x00005301, false, kPreAbi}, StepsCase{0x00006301, false, kNothing},
                      StepsCase{0x00007301, false, kSilent}, StepsCase{0x00000301, false, kSilent},
                      StepsCase{0x00002301, false, kSilent}, StepsCase{0x03008301, false, kSilent},
                      StepsCase{0x0000F301, false, kSilent}));

} // namespace
} // namespace vrdn::formats
