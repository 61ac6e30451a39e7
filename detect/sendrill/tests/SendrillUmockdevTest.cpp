// The sendrill program end to end against a umockdev testbed: it runs under
// the umockdev preload library, so its sysfs reads and its udev monitor see
// the testbed's USB tree and uevents.

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <future>
#include <string>
#include <thread>
#include <umockdev.h>
#include <unistd.h>

#include "vrdn/testing/ProgramRun.h"

namespace {

using namespace std::chrono_literals;

// The testbed sends its uevents through the preload library, so this
// program runs under it too: before main it starts itself again with the
// library in front (ASan told not to insist on coming first). Programs it
// runs inherit both and see the same testbed.
__attribute__((constructor)) void UnderUmockdev(int, char **argv, char **) {
    constexpr const char *kMark = "VRDN_SENDRILL_UNDER_UMOCKDEV";
    if (std::getenv(kMark)) {
        return;
    }
    const char *asan = std::getenv("ASAN_OPTIONS");
    const char *preload = std::getenv("LD_PRELOAD");
    const std::string preloads =
        std::string("libumockdev-preload.so.0") + (preload && *preload ? ":" : "") + (preload ? preload : "");
    const std::string asanOptions =
        (asan && *asan ? std::string(asan) + ":" : "") + "verify_asan_link_order=0";
    setenv(kMark, "1", 1);
    setenv("LD_PRELOAD", preloads.c_str(), 1);
    setenv("ASAN_OPTIONS", asanOptions.c_str(), 1);
    execv("/proc/self/exe", argv);
}

constexpr const char *kRootHub = "/devices/pci0000:00/0000:00:14.0/usb1";
constexpr const char *kPhone = "/devices/pci0000:00/0000:00:14.0/usb1/1-2";

class SendrillUmockdevTest : public ::testing::Test {
protected:
    SendrillUmockdevTest() : testbed_(umockdev_testbed_new()) {
        Add(std::string("P: ") + kRootHub +
            "\nE: SUBSYSTEM=usb\nE: DEVTYPE=usb_device\nA: maxchild=4\nA: bDeviceClass=09\nA: idVendor=1d6b\n"
            "A: idProduct=0002\nH: descriptors=12010002090001401D6B0200\n");
    }
    ~SendrillUmockdevTest() override { g_object_unref(testbed_); }

    void Add(const std::string &record) {
        GError *error = nullptr;
        ASSERT_TRUE(umockdev_testbed_add_from_string(testbed_, record.c_str(), &error))
            << (error ? error->message : "");
    }
    // Vendor A 1a2b with product A 3c4d, as the tests' build is configured;
    // the descriptor holds them least significant byte first.
    void AddPhone() {
        Add(std::string("P: ") + kPhone + "\nE: SUBSYSTEM=usb\nE: DEVTYPE=usb_device\nA: bDeviceClass=00\n" +
            "A: idVendor=1a2b\nA: idProduct=3c4d\nH: descriptors=12010002000000402b1a4d3c0100\n");
    }
    vrdn::testing::ProgramResult Run(const std::string &seconds) {
        vrdn::testing::RunOptions options;
        options.limit = 30s;
        return vrdn::testing::RunProgram(SENDRILL_PROGRAM, {seconds}, options);
    }

    UMockdevTestbed *testbed_;
};

TEST_F(SendrillUmockdevTest, PhoneInTheTreeEndsAtOnceSilently) {
    AddPhone();
    const auto result = Run("5");
    EXPECT_EQ(0, result.status);
    EXPECT_LT(result.seconds, 3.0);
    EXPECT_EQ("", result.out);
    EXPECT_EQ("", result.err);
}

TEST_F(SendrillUmockdevTest, EmptyTreeWaitsItsSecondThenFails) {
    const auto result = Run("1");
    EXPECT_EQ(1, result.status);
    EXPECT_GE(result.seconds, 0.9);
    EXPECT_LT(result.seconds, 5.0);
    EXPECT_EQ("", result.out);
    EXPECT_EQ("", result.err);
}

TEST_F(SendrillUmockdevTest, PhonePluggedInDuringTheWaitEndsItEarly) {
    auto running = std::async(std::launch::async, [this] { return Run("5"); });
    // Give the program time to set up its monitor; news before that is lost.
    std::this_thread::sleep_for(1s);
    AddPhone();
    const std::string phone = std::string("/sys") + kPhone;
    while (running.wait_for(200ms) != std::future_status::ready) {
        umockdev_testbed_uevent(testbed_, phone.c_str(), "add");
    }
    const auto result = running.get();
    EXPECT_EQ(0, result.status);
    EXPECT_LT(result.seconds, 4.5);
    EXPECT_EQ("", result.err);
}

} // namespace
