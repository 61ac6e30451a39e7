/*
 * Checks the boot-device number BootDeviceProbe gives for a USB revision string and for a COM name
 * with a planted test answer.
 */
#include <gtest/gtest.h>

#include "vrdn/platform/boot_device_probe.h"

using vrdn::platform::BootDeviceProbe;

namespace {

TEST(BootDeviceProbeTest, RevisionRule) {
    struct Case {
        const char *revision;
        int value;
    };
    // Revisions 0202 through 0205 give 0 through 3; every other listed string, including the empty
    // one and five digits, gives 0.
    const Case cases[] = {{"0202", 0}, {"0205", 3}, {"0203", 1}, {"0204", 2}, {"0001", 0},
                          {"0100", 0}, {"020a", 0}, {"", 0},     {"02050", 0}};
    for (const auto &c : cases) {
        EXPECT_EQ(c.value, BootDeviceProbe::FromRevision(c.revision)) << c.revision;
    }
}

TEST(BootDeviceProbeTest, TestAnswersPerComName) {
    // Planted as com4 and found as COM4.
    vrdn::platform::testing::SetComBootDevice("com4", 3);
    EXPECT_EQ(3, BootDeviceProbe::ComBootDevice("COM4"));
    // No answer and no USB parent: boot ROM.
    EXPECT_EQ(0, BootDeviceProbe::ComBootDevice("COM5"));
    vrdn::platform::testing::SetComBootDevice("COM4", -1);
    EXPECT_EQ(0, BootDeviceProbe::ComBootDevice("COM4"));
}

} // namespace
