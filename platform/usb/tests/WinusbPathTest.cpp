/*
 * Checks the path shape built from serial or location, the round trip through Parse and Matches,
 * and the paths Parse must refuse.
 */
#include <gtest/gtest.h>

#include "vrdn/platform/winusb_path.h"

using vrdn::platform::UsbDeviceInfo;
using vrdn::platform::WinusbPath;

namespace {

constexpr const char *kGuid = "{A1B2C3D4-0000-4000-8000-00000000ABCD}";

TEST(WinusbPathTest, ComposesTheWindowsShape) {
    struct Case {
        UsbDeviceInfo device;
        const char *path;
    };
    // The first case keeps its serial; the others have no serial, a space, a "loc_" prefix or 65
    // characters (above kMaxSerial), so the location is used.
    const Case cases[] = {
        {{1, {2}, 0x1234, 0xE720, 0x0202, "SN01"},
         "\\\\?\\usb#vid_1234&pid_e720#SN01#{a1b2c3d4-0000-4000-8000-00000000abcd}"},
        {{1, {2, 3}, 0xABCD, 0x2132, 0, ""},
         "\\\\?\\usb#vid_abcd&pid_2132#loc_1-2.3#{a1b2c3d4-0000-4000-8000-00000000abcd}"},
        {{3, {1}, 1, 2, 0, "has space"},
         "\\\\?\\usb#vid_0001&pid_0002#loc_3-1#{a1b2c3d4-0000-4000-8000-00000000abcd}"},
        {{3, {1}, 1, 2, 0, "loc_9-9"},
         "\\\\?\\usb#vid_0001&pid_0002#loc_3-1#{a1b2c3d4-0000-4000-8000-00000000abcd}"},
        {{3, {1}, 1, 2, 0, std::string(65, 'a')},
         "\\\\?\\usb#vid_0001&pid_0002#loc_3-1#{a1b2c3d4-0000-4000-8000-00000000abcd}"},
    };
    // Each composed path must parse back to something that matches the same device.
    for (const auto &c : cases) {
        EXPECT_EQ(c.path, WinusbPath::Compose(c.device, kGuid));
        const auto parsed = WinusbPath::Parse(c.path);
        ASSERT_TRUE(parsed) << c.path;
        EXPECT_TRUE(WinusbPath::Matches(*parsed, c.device)) << c.path;
    }
    // 17 characters behind the first 8 are "vid_vvvv&pid_pppp".
    EXPECT_EQ("vid_1234&pid_e720", WinusbPath::Compose(cases[0].device, kGuid).substr(8, 17));
}

TEST(WinusbPathTest, ParseRejectsOtherShapes) {
    // Refused in order: too short, a three-digit vendor, a non-hex product, a location without
    // ports, a trailing '-', no closing '#', and a non-usb prefix.
    for (const char *path :
         {"", "A#x#g", "\\\\?\\usb#vid_12&pid_e720#SN#{g}", "\\\\?\\usb#vid_1234&pid_e72g#SN#{g}",
          "\\\\?\\usb#vid_1234&pid_e720#loc_1#{g}", "\\\\?\\usb#vid_1234&pid_e720#loc_1-#{g}",
          "\\\\?\\usb#vid_1234&pid_e720#SN", "\\\\?\\hid#vid_1234&pid_e720#SN#{g}"}) {
        EXPECT_FALSE(WinusbPath::Parse(path)) << path;
    }
}

TEST(WinusbPathTest, MatchingTellsPhonesApart) {
    const UsbDeviceInfo serial{1, {2}, 0x1234, 0xE720, 0, "A"};
    const UsbDeviceInfo other{1, {2}, 0x1234, 0xE720, 0, "B"};
    const UsbDeviceInfo located{1, {2}, 0x1234, 0xE720, 0, ""};
    const UsbDeviceInfo deeper{1, {2, 1}, 0x1234, 0xE720, 0, ""};
    EXPECT_FALSE(WinusbPath::Matches(serial, other));
    // The device has a plain serial, so a location path cannot name it even at the same bus and
    // port.
    EXPECT_FALSE(WinusbPath::Matches(located, serial));
    // The port paths {2} and {2, 1} differ, so a device one hub deeper is a different phone.
    EXPECT_FALSE(WinusbPath::Matches(located, deeper));
    EXPECT_TRUE(WinusbPath::Matches(located, located));
}

} // namespace
