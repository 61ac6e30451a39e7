/*
 * Checks how DeviceInfoWord packs its fields into one 32-bit value and how it reads or replaces
 * them. From the cases, portKind takes bits 0–3, otpState bits 4–7, event bits 8–11 and deviceType
 * bits 24–31, and Compose leaves bits 12–23 clear.
 */
#include "vrdn/formats/DeviceInfoWord.h"

#include <gtest/gtest.h>

namespace vrdn::formats {
namespace {

struct ComposeCase {
    const char *what;
    std::uint32_t event, portKind, otpState, deviceType;
    std::uint32_t word;
};

TEST(DeviceInfoWordTest, ComposesTheWordsThePortLibraryReports) {
    // Each value is cut to its field width: event 0x13 keeps 3, otpState 0x12 keeps 2, and
    // deviceType 0x1FF keeps 0xFF, giving 0xFF000324.
    const ComposeCase cases[] = {
        {"COM port arrived", 1, 1, 0, 0, 0x101},
        {"WinUSB device arrived", 1, 4, 0, 0, 0x104},
        {"removed: the event alone", 2, 0, 0, 0, 0x200},
        {"WinUSB phone of type 2 in its boot ROM, OTP", 3, 4, 3, 2, 0x02000334},
        {"WinUSB phone of type 1 in program mode", 4, 4, 0, 1, 0x01000404},
        {"asked and not OTP", 3, 4, 2, 5, 0x05000324},
        {"wide values are cut to their field", 0x13, 0x14, 0x12, 0x1FF, 0xFF000324},
    };
    for (const ComposeCase &c : cases) {
        const DeviceInfoWord word = DeviceInfoWord::Compose(c.event, c.portKind, c.otpState, c.deviceType);
        EXPECT_EQ(word.Value(), c.word) << c.what;
        EXPECT_EQ(word.Value() & 0x00FFF000u, 0u) << c.what << ": bits 12 to 23 stay free";
    }
}

TEST(DeviceInfoWordTest, ReadsEveryField) {
    const DeviceInfoWord word(0x0300F334); // the slot's nibble (F) is no field of this word
    EXPECT_EQ(word.PortKind(), 4u);
    EXPECT_EQ(word.OtpState(), 3u);
    EXPECT_EQ(word.Event(), 3u);
    EXPECT_EQ(word.DeviceType(), 3u);
}

// The F in bits 12–15 must survive every With call along with the other fields.
TEST(DeviceInfoWordTest, ReplacingAFieldLeavesTheOthers) {
    const DeviceInfoWord word(0x0200F314);
    EXPECT_EQ(word.WithOtpState(3).Value(), 0x0200F334u);
    EXPECT_EQ(word.WithEvent(4).Value(), 0x0200F414u);
    EXPECT_EQ(word.WithPortKind(1).Value(), 0x0200F311u);
    // 0x24 is cut to the event field's 4 bits, so the result equals WithEvent(4).
    EXPECT_EQ(word.WithEvent(0x24).Value(), 0x0200F414u);
}

} // namespace
} // namespace vrdn::formats
